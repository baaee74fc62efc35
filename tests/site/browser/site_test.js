// Drives the demo administration site in headless Chromium: log in, page through the news list,
// search with a Chinese key, give a title a style and save it, add an item and delete it through
// the ajax link, and take a screenshot of the list page.
//   node site_test.js http://127.0.0.1:PORT/ SCREENSHOT.png
"use strict";
const assert = require("assert");
const { execFileSync } = require("child_process");
const { chromium } = require("playwright-core");

const base = process.argv[2];
const screenshot = process.argv[3];

function chromiumPath() {
  for (const name of ["chromium", "chromium-browser"]) {
    try {
      return execFileSync("sh", ["-c", `command -v ${name}`]).toString().trim();
    } catch (e) {}
  }
  throw new Error("chromium is not on PATH (scripts/setup.sh installs it)");
}

async function step(name, body) {
  const started = Date.now();
  await body();
  console.log(`ok  ${name} (${Date.now() - started} ms)`);
}

(async () => {
  const args = process.getuid && process.getuid() === 0 ? ["--no-sandbox"] : [];
  const browser = await chromium.launch({ executablePath: chromiumPath(), headless: true, args });
  const errors = [];
  try {
    const page = await browser.newPage({ viewport: { width: 1200, height: 900 } });
    page.setDefaultTimeout(15000);
    page.on("pageerror", (e) => errors.push(e.message));
    const rows = () => page.locator("tr[id^=record]");
    const url = (path) => new URL(path, base).toString();

    await step("log-in", async () => {
      await page.goto(url("news.asp"));
      assert.match(page.url(), /login\.asp$/);
      await page.fill("#username", "admin");
      await page.fill("#password", "wrong");
      await Promise.all([page.waitForNavigation(), page.click("input.submit")]);
      assert.ok((await page.content()).includes("用户名或密码错误"));
      await page.fill("#username", "admin");
      await page.fill("#password", "vrelpad");
      await Promise.all([page.waitForURL(/news\.asp$/), page.click("input.submit")]);
      assert.ok((await page.textContent("#info")).includes("欢迎你，admin"));
      assert.strictEqual(await page.locator("#sysmenu li").count(), 2);
    });

    await step("paging", async () => {
      assert.strictEqual(await rows().count(), 20);
      assert.strictEqual(await rows().first().getAttribute("id"), "record300");
      await Promise.all([page.waitForURL(/p=2$/), page.click(".page a:text-is('2')")]);
      assert.strictEqual(await rows().count(), 20);
      assert.ok(await page.locator("#record280").isVisible());
      assert.strictEqual(await page.locator("#record300").count(), 0);
      assert.strictEqual(await page.getAttribute(".page a.current", "href"), "news.asp?act=&key=&p=2");
    });

    await step("search with a Chinese key", async () => {
      await page.click("#nav a[srcid=msgsearch]");
      assert.ok(await page.locator("#msgbox #key").isVisible());
      await page.fill("#key", "安全更新");
      await Promise.all([page.waitForNavigation(), page.click("#frmsearch input.submit")]);
      assert.strictEqual(await rows().count(), 20);
      const titles = await page.locator("td.title a").allTextContents();
      assert.ok(titles.every((t) => t.includes("安全更新")), titles.join());
      assert.ok((await page.textContent("#nav")).includes('搜索"安全更新"'));
      // The page bar keeps the key (in GBK) on the second page.
      await Promise.all([page.waitForNavigation(), page.click(".page a:text-is('2')")]);
      const second = await page.locator("td.title a").allTextContents();
      assert.strictEqual(second.length, 20);
      assert.ok(second.every((t) => t.includes("安全更新")), second.join());
    });

    await step("edit a title with a style", async () => {
      await page.goto(url("news_edit.asp?id=5"));
      assert.strictEqual(await page.inputValue("#title"), "分页列表正式发布（第5期）");
      await page.fill("#title", "浏览器里改过的标题");
      await page.click("img[src$='images/style.gif']");
      assert.ok(await page.locator("#stylefor").isVisible());
      await page.click("#stylefor td[bgcolor=red]");
      await page.click("#stylefor td:has(strong)");
      assert.strictEqual(await page.$eval("#title", (e) => e.style.color), "red");
      assert.strictEqual(await page.$eval("#title", (e) => e.style.fontWeight), "bold");
      await page.click("#stylefor td:text-is('X')");
      assert.ok(!(await page.locator("#stylefor").isVisible()));
      await Promise.all([page.waitForURL(/news\.asp$/), page.click("#frmnews input.submit")]);
      await page.goto(url("news_edit.asp?id=5"));
      assert.strictEqual(await page.inputValue("#title"), "浏览器里改过的标题");
      assert.strictEqual(await page.inputValue("#style"), "2");
      assert.strictEqual(await page.inputValue("#styleb"), "1");
      assert.strictEqual(await page.$eval("#title", (e) => e.style.color), "red");
      await page.goto(url("news.asp?p=15"));
      const link = page.locator("#record5 td.title a");
      assert.strictEqual(await link.textContent(), "浏览器里改过的标题");
      assert.strictEqual(await link.getAttribute("data-style"), "22");
      assert.strictEqual(await link.evaluate((e) => getComputedStyle(e).color), "rgb(255, 0, 0)");
      assert.strictEqual(await link.evaluate((e) => getComputedStyle(e).fontWeight), "700");
    });

    await step("add an item and delete it through the ajax link", async () => {
      await page.goto(url("news.asp"));
      await Promise.all([page.waitForURL(/news_edit\.asp$/), page.click("#nav a:text-is('添加新闻')")]);
      await page.fill("#title", "浏览器添加的新闻");
      await page.selectOption("#classid", { label: "技术文章" });
      await page.fill("textarea[name=content]", "<p>正文：中文内容</p>");
      await Promise.all([page.waitForURL(/news\.asp$/), page.click("#frmnews input.submit")]);
      const first = rows().first();
      assert.strictEqual(await first.getAttribute("id"), "record301");
      assert.strictEqual(await first.locator("td.title a").textContent(), "浏览器添加的新闻");
      page.once("dialog", (dialog) => dialog.accept());
      await first.locator("a:has-text('删!')").click();
      await page.locator("#record301").waitFor({ state: "detached" });
      await page.reload();
      assert.strictEqual(await page.locator("#record301").count(), 0);
      assert.strictEqual(await rows().first().getAttribute("id"), "record300");
    });

    await step("the editor frame of a Gecko browser keeps the content", async () => {
      const gecko = await browser.newContext({
        userAgent: "Mozilla/5.0 (X11; Linux x86_64; rv:120.0) Gecko/20100101 Firefox/120.0",
      });
      const other = await gecko.newPage();
      other.on("pageerror", (e) => errors.push(e.message));
      await other.goto(url("login.asp"));
      await other.fill("#username", "admin");
      await other.fill("#password", "vrelpad");
      await Promise.all([other.waitForURL(/news\.asp$/), other.click("input.submit")]);
      await other.goto(url("news_edit.asp?id=7"));
      const editor = other.frameLocator("#content___Frame").locator("#source");
      assert.ok((await editor.inputValue()).includes("第7期"));
      await editor.fill("<p>框架里写的正文</p>");
      await Promise.all([other.waitForURL(/news\.asp$/), other.click("#frmnews input.submit")]);
      await other.goto(url("news_edit.asp?id=7"));
      assert.strictEqual(await other.inputValue("#content"), "<p>框架里写的正文</p>");
      await gecko.close();
    });

    await step("screenshot of the list page", async () => {
      await page.goto(url("news.asp"));
      await page.screenshot({ path: screenshot, fullPage: true });
    });
    assert.deepStrictEqual(errors, [], "script errors on the pages");
    console.log(`browser test passed; screenshot: ${screenshot}`);
  } finally {
    await browser.close();
  }
})().catch((e) => {
  console.error("browser test failed:", e && e.stack ? e.stack : e);
  process.exit(1);
});

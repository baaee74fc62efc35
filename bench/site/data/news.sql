-- The load site's database: 20,000 news rows, made before the site is served.
create table vp_news (id integer primary key autoincrement, classid int, title varchar(200), style varchar(2),
                      hits int, addtime datetime);
with recursive n(i) as (select 1 union all select i + 1 from n where i < 20000)
insert into vp_news (id, classid, title, style, hits, addtime)
select i, i % 3 + 1, '内容管理系统正式发布（第' || i || '期）', '11', (i * 37) % 500,
       datetime('2009-10-12 08:00:00', '+' || i || ' minutes')
from n;

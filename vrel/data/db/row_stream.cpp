/*
 * Delivers statement rows one at a time, from memory or from a driver's Fetch(), and lets an open
 * result move into memory midway. In StreamedRows, Next() drains held_ first, then throws a
 * failure kept by Hold(), and fetches after that while live_ is set. Begin() registers a run and
 * Finish() ends it. PendingResults keeps plain pointers and owns none of them.
 */
#include "vrel/data/db/row_stream.h"

#include <algorithm>
#include <utility>

namespace vrel {
namespace {

class MemoryRows final : public RowStream {
 public:
  explicit MemoryRows(ResultData rows) : values_(std::move(rows.values)) { columns_ = std::move(rows.columns); }

  bool Next(std::vector<Variant>& values) override {
    if (next_ + columns_.size() > values_.size()) return false;
    values.insert(values.end(), values_.begin() + static_cast<ptrdiff_t>(next_),
                  values_.begin() + static_cast<ptrdiff_t>(next_ + columns_.size()));
    next_ += columns_.size();
    return true;
  }
  void Restart() override { next_ = 0; }

 private:
  std::vector<Variant> values_;
  size_t next_ = 0;
};

}  // namespace

std::unique_ptr<RowStream> StreamOf(ResultData rows) {
  // A result without columns must stop here: MemoryRows::Next() would advance by zero and report a
  // row forever.
  if (!rows.HasRows()) return nullptr;
  return std::make_unique<MemoryRows>(std::move(rows));
}

void PendingResults::Add(PendingResult* result) { open_.push_back(result); }

void PendingResults::Remove(PendingResult* result) {
  open_.erase(std::remove(open_.begin(), open_.end(), result), open_.end());
}

void PendingResults::HoldAll() {
  // Hold() unregisters the result whatever happens, so this ends.
  while (!open_.empty()) open_.back()->Hold();
}

StreamedRows::~StreamedRows() {
  if (registered_) pending_->Remove(this);
}

void StreamedRows::Begin() {
  Start();
  live_ = true;
  registered_ = true;
  pending_->Add(this);
}

void StreamedRows::Finish() {
  live_ = false;
  if (registered_) {
    registered_ = false;
    pending_->Remove(this);
  }
  Release();
}

bool StreamedRows::Next(std::vector<Variant>& values) {
  if (!held_.empty()) {
    // Hold() stores whole rows flat, so with 3 columns, 6 held values serve two calls.
    for (size_t c = 0; c < columns_.size(); ++c) {
      values.push_back(std::move(held_.front()));
      held_.pop_front();
    }
    return true;
  }
  if (held_failure_) std::rethrow_exception(std::exchange(held_failure_, nullptr));
  if (!live_) return false;
  bool more = false;
  try {
    more = Fetch(values);
  } catch (...) {
    Finish();
    throw;
  }
  if (!more) Finish();
  return more;
}

void StreamedRows::Restart() {
  held_.clear();
  held_failure_ = nullptr;
  // The old run is released and unregistered before Begin() registers the new one; otherwise the
  // pointer would stand in the list twice.
  Finish();
  ReportStatement(ReadOf(statement_, statement_.sent, StatementRole::kRows));
  Begin();
}

void StreamedRows::Hold() {
  std::vector<Variant> row;
  try {
    while (live_) {
      row.clear();
      if (!Fetch(row)) break;
      // Values move over after Fetch() has succeeded, so a row that fails halfway leaves no
      // partial row in held_.
      for (Variant& v : row) held_.push_back(std::move(v));
    }
  } catch (...) {
    held_failure_ = std::current_exception();
  }
  Finish();
}

}  // namespace vrel

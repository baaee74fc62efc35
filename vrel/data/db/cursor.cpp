#include "vrel/data/db/cursor.h"

namespace vrel {
namespace {

class StreamCursor final : public Cursor {
 public:
  StreamCursor(std::unique_ptr<RowStream> rows, CursorKind kind)
      : rows_(std::move(rows)), width_(static_cast<int64_t>(rows_->Columns().size())), kind_(kind) {}

  const std::vector<std::string>& Columns() const override { return rows_->Columns(); }

  bool Has(int64_t index) override {
    while (index >= end_ && !done_) ReadOne();
    return index < end_;
  }

  const Variant* Row(int64_t index, int64_t) override {
    // Only a forward-only cursor forgets rows; going back to them runs the statement again.
    if (index < first_) Restart();
    if (!Has(index)) return nullptr;
    return values_.data() + (index - first_) * width_;
  }

  int64_t Count() override {
    while (!done_) ReadOne();
    return end_;
  }

  void Forget(int64_t index) override {
    if (kind_ != CursorKind::kForwardOnly || index <= first_) return;
    int64_t drop = std::min(index, end_) - first_;
    values_.erase(values_.begin(), values_.begin() + drop * width_);
    first_ += drop;
  }

 private:
  void ReadOne() {
    size_t before = values_.size();
    try {
      done_ = !rows_->Next(values_);
    } catch (...) {
      values_.resize(before);
      throw;
    }
    if (!done_) ++end_;
  }

  void Restart() {
    values_.clear();
    first_ = end_ = 0;
    done_ = false;
    rows_->Restart();
  }

  std::unique_ptr<RowStream> rows_;
  int64_t width_;
  CursorKind kind_;
  std::vector<Variant> values_;  // rows first_ .. end_ - 1
  int64_t first_ = 0, end_ = 0;
  bool done_ = false;
};

}  // namespace

std::unique_ptr<Cursor> CursorOver(std::unique_ptr<RowStream> rows, CursorKind kind) {
  if (!rows) return nullptr;
  return std::make_unique<StreamCursor>(std::move(rows), kind);
}

}  // namespace vrel

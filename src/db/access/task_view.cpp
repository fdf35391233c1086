// The calling task's own view of a descriptor: a copy that one list or form changes for its
// time, found again from the shared array wherever the task reads the descriptor.
#include <atomic>
#include <mutex>
#include <vector>

#include "db/access/access.h"
#include "platform/rt/task.h"

namespace vab {

using rt::Value;

namespace {

struct View {
  uint64_t id;
  int task;
  const rt::Array* shared;  // the program-wide descriptor the view stands for
  Value copy;
};

struct Views {
  std::mutex mu;
  std::vector<View> list;  // newest last
  std::atomic<size_t> count{0};
  uint64_t next = 1;
  int hook = 0;
};

Views& views() {
  static Views* v = [] {
    auto* made = new Views;  // lives to the end: tasks may end during exit
    // A view ends with its scope; a task that ends anyhow takes its views along.
    made->hook = rt::addTaskEndHook([made](int task) {
      std::vector<View> gone;
      std::lock_guard lk(made->mu);
      std::erase_if(made->list, [&](View& e) {
        if (e.task != task) return false;
        gone.push_back(std::move(e));
        return true;
      });
      made->count = made->list.size();
    });
    return made;
  }();
  return *v;
}

// The task's newest view of the descriptor `a` stands for; `a` may be the shared array or the
// copy of any of the task's views of it.
const View* findView(Views& v, int task, const rt::Array* a) {
  const rt::Array* shared = a;
  for (const View& e : v.list)
    if (e.task == task && e.copy.asArray().get() == a) shared = e.shared;
  for (auto it = v.list.rbegin(); it != v.list.rend(); ++it)
    if (it->task == task && it->shared == shared) return &*it;
  return nullptr;
}

Value copyOf(const Value& v) { return v.isArray() ? Value::array(v.asArray()->items) : v; }

}  // namespace

Value taskView(const Value& descriptor) {
  Views& v = views();
  if (v.count.load(std::memory_order_acquire) == 0 || !descriptor.isArray()) return descriptor;
  std::lock_guard lk(v.mu);
  const View* found = findView(v, rt::currentTask().id(), descriptor.asArray().get());
  return found ? found->copy : descriptor;
}

DescView::DescView(const Value& descriptor) {
  const Value from = taskView(descriptor);
  TableDesc check(from);  // raises the argument error for what is not a descriptor
  std::vector<Value> items = from.asArray()->items;
  const Value titles = items[1];
  items[0] = copyOf(items[0]);
  items[1] = copyOf(titles);
  const bool headingsAreTitles = items[2].isArray() && titles.isArray() && items[2].asArray() == titles.asArray();
  items[2] = headingsAreTitles ? items[1] : copyOf(items[2]);
  copy_ = Value::array(std::move(items));

  Views& v = views();
  const int task = rt::currentTask().id();
  std::lock_guard lk(v.mu);
  const View* outer = findView(v, task, descriptor.asArray().get());
  const rt::Array* shared = outer ? outer->shared : descriptor.asArray().get();
  id_ = v.next++;
  v.list.push_back({id_, task, shared, copy_});
  v.count = v.list.size();
}

DescView::~DescView() {
  Views& v = views();
  Value gone;
  std::lock_guard lk(v.mu);
  std::erase_if(v.list, [&](View& e) {
    if (e.id != id_) return false;
    gone = std::move(e.copy);
    return true;
  });
  v.count = v.list.size();
}

rt::Array& DescView::head() const { return *copy_.asArray()->at(1).asArray(); }
void DescView::setTitle(const std::string& title) const { head().at(2) = Value(title); }
rt::Array& DescView::fieldTitles() const { return *copy_.asArray()->at(2).asArray(); }
rt::Array* DescView::headings() const {
  const Value& h = copy_.asArray()->at(3);
  return h.isArray() ? h.asArray().get() : nullptr;
}

}  // namespace vab

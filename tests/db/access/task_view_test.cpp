// A task's own view of a descriptor: what the task reads while the view lives, what every
// other task reads, nesting, and what the copy shares with the descriptor.
#include <gtest/gtest.h>

#include <optional>

#include "db/access/access.h"
#include "db/dict/dictionary.h"
#include "platform/rt/task.h"

namespace vab {
namespace {

using rt::Value;

Value descriptor(bool headingsAreTitles) {
  const Value titles = Value::array({Value("Kód"), Value("Név")});
  const Value headings = headingsAreTitles ? titles : Value::array({Value("K"), Value("N")});
  return makeDescriptor(TableHead{"PARTNER", "Partnerek", false, {}}, titles, headings, {IndexSpec{"PARTNER1", "PKOD"}});
}

TEST(TaskView, TheTaskReadsItsCopyEveryOtherTaskTheShared) {
  const Value shared = descriptor(false);
  rt::Task other("other");
  {
    DescView outer(shared);
    outer.setTitle("Lista");
    outer.headings()->at(2) = Value("N" + std::string(15, ' '));
    EXPECT_EQ(TableDesc(shared).title(), "Lista");
    EXPECT_EQ(db::headingsOf(shared)->at(2).stringOr(""), "N" + std::string(15, ' '));
    EXPECT_EQ(taskView(shared).asArray(), outer.value().asArray());
    {
      rt::TaskScope in(other);
      EXPECT_EQ(TableDesc(shared).title(), "Partnerek");
      EXPECT_EQ(db::headingsOf(shared)->at(2).stringOr(""), "N");
      EXPECT_EQ(taskView(shared).asArray(), shared.asArray());
    }
    {
      // A view inside a view starts from the task's copy, given as the shared or the copy.
      for (const Value& from : {shared, outer.value()}) {
        DescView inner(from);
        EXPECT_EQ(inner.head().at(2).stringOr(""), "Lista");
        inner.setTitle("Belső");
        EXPECT_EQ(TableDesc(shared).title(), "Belső");
        EXPECT_EQ(TableDesc(outer.value()).title(), "Belső");
      }
      EXPECT_EQ(TableDesc(shared).title(), "Lista");
    }
    // The index specs stay one with the shared descriptor's.
    EXPECT_EQ(outer.value().asArray()->at(4).asArray(), shared.asArray()->at(4).asArray());
  }
  EXPECT_EQ(TableDesc(shared).title(), "Partnerek");
  EXPECT_EQ(db::headingsOf(shared)->at(2).stringOr(""), "N");
  EXPECT_EQ(shared.asArray()->at(1).asArray()->at(2).stringOr(""), "Partnerek");
}

TEST(TaskView, HeadingsThatAreTheTitlesStayOneArray) {
  const Value shared = descriptor(true);
  DescView view(shared);
  view.headings()->at(1) = Value("Partnerkód");
  EXPECT_EQ(view.fieldTitles().at(1).stringOr(""), "Partnerkód");
  EXPECT_EQ(shared.asArray()->at(2).asArray()->at(1).stringOr(""), "Kód");
}

TEST(TaskView, AnEndingTaskTakesItsViewsAlong) {
  const Value shared = descriptor(false);
  std::optional<DescView> left;
  {
    rt::Task t("ends");
    rt::TaskScope in(t);
    left.emplace(shared);
    left->setTitle("Félbehagyott");
    t.end();
    EXPECT_EQ(TableDesc(shared).title(), "Partnerek");
  }
  left.reset();  // its scope ends after the task: nothing left to drop
  EXPECT_EQ(TableDesc(shared).title(), "Partnerek");
}

}  // namespace
}  // namespace vab

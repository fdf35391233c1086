// The start-up checklist: an installation's table START lists set-up tasks (call text,
// description, done flag, check files). At start the user is offered help while tasks are open;
// the checklist window starts each task's function and marks a task done as soon as one of its
// check files carries today's date.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab {

void STARTFILES();
void STARTELL();
void STARTSEGIT();
// Checks the current START record's check files ("A,B.TXT"; a name without "." is a table);
// marks it done and shows its "Ok " when one is dated today.
void OKELL(const std::string& files);
// The checklist window's check after each event: at most once a second.
void FDMAIELL();

namespace checklist_detail {
// Forgets the second of the last check (tests).
void reset();
}  // namespace checklist_detail

}  // namespace vab

// The record form of the article master: new (1), change (2), delete (3) and view (4).
#pragma once

#include "platform/rt/value.h"

namespace vab::articles {

// AGTOR_KARB(code, nJel): true when the article was saved (1, 2) or deleted (3). Changes and
// deletions hold the record lock for the whole form; a new article is appended only once the
// form is accepted, and its automatic code is drawn at that moment. The archive table is used
// when the caller stands in "RAGTOR".
bool AGTOR_KARB(const rt::Value& code, int nJel);

// AGTOR_FELV(): new articles one after the other until the clerk leaves the form.
void AGTOR_FELV();

// The values of the article last shown or saved (modes 1, 2, 4); NIL before the first.
rt::Value previousArticle();
void setPreviousArticle(const rt::Value& values);

}  // namespace vab::articles

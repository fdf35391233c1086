// Push buttons, the status line and the button bars of forms: text and picture buttons, the
// info button, the help key, the status line at a form's foot, the function-key and keyboard
// buttons of a generated form, and value buttons beside entry fields.
#pragma once

#include "platform/rt/value.h"

namespace vab::form {

// BUTTONGEN(caption, action, x, size flag, parent, y place, alternative, y extra, colour).
rt::Value BUTTONGEN(rt::Args args);
rt::Value INFOGOMB(const rt::Value& thread, const rt::Value& window, const rt::Value& x, const rt::Value& yPlace,
                   const rt::Value& yExtra);
void F1POST();
rt::Value STATUSBAR(const rt::Value& window, const rt::Value& fontSize, const rt::Value& wide);
// GPUSHBGEN(list, raise, window, form state, @x, touch screen, colours): the hot-key list.
rt::Value GPUSHBGEN(const rt::Value& list, const rt::Value& raise, const rt::Value& window, const rt::Value& form,
                    rt::Value& x, const rt::Value& touch, const rt::Value& colours);
void SELPBGEN(const rt::Value& list);
void GPBGEN(const rt::Value& window, const rt::Value& get, const rt::Value& value, const rt::Value& caption,
            rt::Value& x, double y);

}  // namespace vab::form

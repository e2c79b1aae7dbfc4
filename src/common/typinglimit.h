#pragma once

#include <functional>

class QLineEdit;
class QString;

// A length limit on what the user can put into an edit, by typing, pasting or dropping,
// that never cuts a longer text the program puts there itself (a date with a stray "/", a
// title saved by an older version).
namespace TypingLimit {

// `refused`, when given, is told the limit each time the user's typing, pasting or
// dropping is cut at it.
void set(QLineEdit* edit, int limit, std::function<void(int limit)> refused = {});
// The program's own text, kept whole; the user can shorten it but not lengthen it.
void setText(QLineEdit* edit, const QString& text);

} // namespace TypingLimit

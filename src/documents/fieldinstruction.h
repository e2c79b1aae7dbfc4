#pragma once

#include <QString>
#include <QStringView>
#include <optional>

// What a field of Word's says it does, read from its instructions (its field code): only
// HYPERLINK's, for now. The code is read as Word reads it: the field's name in any case, its
// arguments quoted or not ("\\" and "\"" inside quotes a backslash and a quote), its
// switches unquoted.
namespace FieldInstruction {

struct Hyperlink {
    QString address; // the file or web address it leads to, or empty
    QString anchor;  // a bookmark (\l), or empty
    QString tooltip; // \o
    QString frame;   // \t, or "_blank" for \n
};

// The link of a HYPERLINK field; none for another field, or one that leads nowhere.
std::optional<Hyperlink> hyperlink(QStringView instruction);

} // namespace FieldInstruction

#include "dateedits.h"

#include "common/apperror.h"
#include "common/folders.h"
#include "common/typinglimit.h"
#include "data/binder.h"
#include "dates.h"

#include <QKeyEvent>
#include <QLineEdit>

DateEdits::DateEdits(QObject* parent) : QObject(parent) {}

void DateEdits::add(QLineEdit* edit, const Entry& entry) {
    m_entries.insert(edit, entry);
    edit->installEventFilter(this);
    TypingLimit::set(edit, entry.limit);
}

// Typing, clicking and leaving an edit. True when the event is used up.
bool DateEdits::eventFilter(QObject* watched, QEvent* event) {
    auto* edit = qobject_cast<QLineEdit*>(watched);
    if (!edit || !m_entries.contains(edit))
        return false;
    const Entry& entry = m_entries[edit];
    switch (event->type()) {
    case QEvent::KeyPress:
        return keyPress(edit, static_cast<QKeyEvent*>(event));
    case QEvent::MouseButtonRelease:
        if (!entry.isTime && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            edit->selectAll();
        return false;
    case QEvent::FocusOut: {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        if (!entry.isTime && reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            exit(edit);
        return false;
    }
    default:
        return false;
    }
}

bool DateEdits::keyPress(QLineEdit* edit, const QKeyEvent* key) {
    const QString text = key->text();
    const bool printable = !text.isEmpty() && text.at(0) >= u' ' && text.at(0) != QChar(0x7F);
    const bool typed = printable || key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Return ||
                       key->key() == Qt::Key_Enter;
    if (!typed)
        return false;
    insertSeparators(edit);
    // The length limit holds back typing only; texts the program sets may be longer.
    return printable && edit->text().size() - edit->selectedText().size() >= m_entries[edit].limit;
}

// Before the key is applied: a separator goes at the end when the caret stands after the
// day or the month (after the hours for a time). A key that replaces a selection gets none.
void DateEdits::insertSeparators(QLineEdit* edit) {
    if (edit->hasSelectedText())
        return;
    const Entry& entry = m_entries[edit];
    const int positions[] = {2, 5};
    for (int position : positions) {
        if (edit->cursorPosition() == position) {
            TypingLimit::setText(edit, edit->text() + entry.separator);
            edit->setCursorPosition(position + 1);
        }
        if (entry.isTime)
            break;
    }
    commit(edit);
}

void DateEdits::exit(QLineEdit* edit) {
    const QString text = edit->text();
    if (!m_entries[edit].checkedAlways && !Folders::checkinteiro(text))
        return;
    QString checked;
    try {
        checked = Dates::validadataMA(text);
    } catch (const AppError& error) {
        emit errorOccurred(error.message());
        return;
    }
    if (checked == text)
        return;
    TypingLimit::setText(edit, checked);
    commit(edit);
}

void DateEdits::commit(QLineEdit* edit) {
    if (m_binder)
        m_binder->commit(edit);
}

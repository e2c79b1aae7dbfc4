#include "dateedits.h"

#include "common/apperror.h"
#include "common/folders.h"
#include "common/typinglimit.h"
#include "data/binder.h"
#include "dates.h"

#include <QDateEdit>
#include <QKeyEvent>
#include <QLineEdit>

namespace {

// Where the lone digit of a day, month or hour begins when the caret stands right after it at
// the end of the text; -1 otherwise.
int loneDigitBefore(const QString& text, int caret, const DateEdits::Entry& entry) {
    if (caret != text.size())
        return -1;
    const bool afterDay = caret == 1;
    const bool afterMonth = caret == 4 && !entry.isTime && text.at(2) == entry.separator;
    const int start = afterDay ? 0 : afterMonth ? 3 : -1;
    return start >= 0 && text.at(start).isDigit() ? start : -1;
}

} // namespace

DateEdits::DateEdits(QObject* parent) : QObject(parent) {}

void DateEdits::add(QLineEdit* edit, const Entry& entry) {
    m_entries.insert(edit, entry);
    edit->installEventFilter(this);
    TypingLimit::set(edit, entry.limit);
}

void DateEdits::add(QDateEdit* edit) {
    m_sectioned << edit;
    edit->installEventFilter(this);
}

// The edit moves on to the month (the year) by itself once the day (the month) is whole,
// selecting it; a "/" typed then would move on once more. A "/" after a part typed short
// ("1/") moves on as the edit itself does.
bool DateEdits::slashAfterAMove(QDateEdit* edit, const QKeyEvent* key) {
    if (key->text() != QStringLiteral("/"))
        return false;
    const auto* line = edit->findChild<QLineEdit*>();
    if (!line || !line->hasSelectedText())
        return false;
    const int start = line->selectionStart();
    return start > 0 && line->text().at(start - 1) == u'/' &&
           line->selectedText() == edit->sectionText(edit->currentSection());
}

// Typing, clicking and leaving an edit. True when the event is used up.
bool DateEdits::eventFilter(QObject* watched, QEvent* event) {
    if (auto* sectioned = qobject_cast<QDateEdit*>(watched); sectioned && m_sectioned.contains(sectioned))
        return event->type() == QEvent::KeyPress &&
               slashAfterAMove(sectioned, static_cast<QKeyEvent*>(event));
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
    if (printable && text.size() == 1 && text.at(0) == m_entries[edit].separator && !edit->hasSelectedText())
        return typeSeparator(edit);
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

// A separator the user types: where the edit puts one itself (after the day, the month or
// the hours) or where one already stands, it is that separator, typed once; after a lone digit
// of a day, month or hour, that digit gets its leading zero first ("1/" gives "01/", "9:" gives
// "09:"). Anywhere else it is typed as any other character. Always used up.
bool DateEdits::typeSeparator(QLineEdit* edit) {
    const Entry& entry = m_entries[edit];
    const QString text = edit->text();
    const int caret = edit->cursorPosition();
    const int loneDigit = loneDigitBefore(text, caret, entry);
    if (loneDigit >= 0) {
        TypingLimit::setText(edit, text.left(loneDigit) + u'0' + text.mid(loneDigit));
        edit->setCursorPosition(caret + 1);
        insertSeparators(edit);
        return true;
    }
    if (caret < text.size() && text.at(caret) == entry.separator) {
        edit->setCursorPosition(caret + 1);
        return true;
    }
    insertSeparators(edit);
    const bool putByTheEdit = edit->cursorPosition() != caret;
    if (!putByTheEdit && text.size() < entry.limit) {
        edit->insert(QString(entry.separator));
        commit(edit);
    }
    return true;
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

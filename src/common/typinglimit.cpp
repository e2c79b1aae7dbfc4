#include "typinglimit.h"

#include <QLineEdit>
#include <QValidator>

namespace TypingLimit {

namespace {

// Cuts what the user puts into the edit beyond the limit, by typing, pasting or dropping
// alike. A longer text the program put there itself (setText is never validated) stays whole:
// the user may shorten it, or replace part of it with no more than was taken out, but not
// lengthen it.
class Limit : public QValidator {
  public:
    Limit(QLineEdit* edit, int limit, std::function<void(int)> refused)
        : QValidator(edit), m_limit(limit), m_refused(std::move(refused)), m_last(edit->text()) {
        connect(edit, &QLineEdit::textChanged, this, [this](const QString& text) { m_last = text; });
    }

    // The program's own text, taken whole.
    void setProgramText(QLineEdit* edit, const QString& text) {
        m_programText = true;
        edit->setText(text);
        m_programText = false;
    }

    State validate(QString& input, int& position) const override {
        if (m_programText || input.size() <= m_limit)
            return Acceptable;
        // What the user inserted lies between what the new text shares with the last one at
        // its start and at its end.
        const qsizetype shorter = std::min(input.size(), m_last.size());
        qsizetype prefix = 0;
        while (prefix < shorter && input[prefix] == m_last[prefix])
            ++prefix;
        qsizetype suffix = 0;
        while (suffix < shorter - prefix &&
               input[input.size() - 1 - suffix] == m_last[m_last.size() - 1 - suffix])
            ++suffix;
        const qsizetype inserted = input.size() - prefix - suffix;
        const qsizetype kept = prefix + suffix;
        const qsizetype removed = m_last.size() - kept;
        const qsizetype room = std::max<qsizetype>(m_limit - kept, kept > m_limit ? removed : 0);
        if (inserted <= room)
            return Acceptable;
        input.remove(prefix + std::max<qsizetype>(room, 0), inserted - std::max<qsizetype>(room, 0));
        position = static_cast<int>(prefix + std::max<qsizetype>(room, 0));
        if (m_refused)
            m_refused(m_limit);
        return Acceptable;
    }

  private:
    int m_limit;
    std::function<void(int)> m_refused;
    QString m_last;
    bool m_programText = false;
};

} // namespace

void set(QLineEdit* edit, int limit, std::function<void(int limit)> refused) {
    edit->setValidator(new Limit(edit, limit, std::move(refused)));
}

void setText(QLineEdit* edit, const QString& text) {
    // Qt's own maximum (32767) would cut a longer text the program shows.
    if (text.size() > edit->maxLength())
        edit->setMaxLength(static_cast<int>(text.size()));
    if (auto* limit = dynamic_cast<Limit*>(const_cast<QValidator*>(edit->validator())))
        limit->setProgramText(edit, text);
    else
        edit->setText(text);
}

} // namespace TypingLimit

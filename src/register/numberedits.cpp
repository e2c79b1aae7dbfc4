#include "numberedits.h"

#include "common/typinglimit.h"
#include "courts/legalnumbers.h"
#include "data/binder.h"
#include "data/sharedtable.h"

#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>

NumberEdits::NumberEdits(QObject* parent) : QObject(parent) {}

void NumberEdits::add(QLineEdit* edit, const QString& field) {
    m_fields.insert(edit, field);
    edit->installEventFilter(this);
    connect(edit, &QLineEdit::textChanged, this, [this, edit] { mark(edit); });
}

void NumberEdits::showCourt(QLineEdit* edit, QLabel* label) {
    m_courtEdit = edit;
    m_courtLabel = label;
}

void NumberEdits::setData(SharedTable* table, Binder* binder) {
    m_table = table;
    m_binder = binder;
}

bool NumberEdits::eventFilter(QObject* watched, QEvent* event) {
    auto* edit = qobject_cast<QLineEdit*>(watched);
    if (edit && event->type() == QEvent::FocusOut && m_fields.contains(edit)) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            exit(edit);
    }
    return false;
}

void NumberEdits::exit(QLineEdit* edit) {
    if (!m_table || !m_table->editing())
        return;
    const LegalNumbers::Checked checked = LegalNumbers::checkField(m_fields[edit], edit->text());
    if (!checked.valid || checked.written == edit->text())
        return;
    TypingLimit::setText(edit, checked.written);
    if (m_binder)
        m_binder->commit(edit);
}

void NumberEdits::mark(QLineEdit* edit) {
    const QString mismatch = LegalNumbers::mismatch(LegalNumbers::checkField(m_fields[edit], edit->text()));
    edit->setStyleSheet(mismatch.isEmpty() ? QString()
                                           : QStringLiteral("QLineEdit { border: 2px solid #c00000; }"));
    edit->setToolTip(mismatch);
    if (edit == m_courtEdit && m_courtLabel)
        m_courtLabel->setText(LegalNumbers::court(edit->text()));
}

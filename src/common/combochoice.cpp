#include "combochoice.h"

#include "typinglimit.h"

#include <QComboBox>
#include <QLineEdit>

void replaceEntriesKeepingText(QComboBox* combo, const QStringList& entries) {
    const QString shown = combo->currentText();
    combo->clear();
    combo->addItems(entries);
    // The text shown stays whole, whatever its edit's typing limit.
    if (combo->lineEdit())
        TypingLimit::setText(combo->lineEdit(), shown);
    else
        combo->setEditText(shown);
}

void activateOnlyChosenEntries(QComboBox* combo) {
    QObject::disconnect(combo->lineEdit(), &QLineEdit::editingFinished, combo, nullptr);
    QObject::disconnect(combo->lineEdit(), &QLineEdit::returnPressed, combo, nullptr);
}

#pragma once

#include "stamp.h"
#include "storage/database.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

// "Prazos lançados": the deadlines entered or changed on one day, who did it, when and on
// which machine: the daily sheet an office keeps as proof that a deadline was entered the day
// its notice arrived. A deadline entered and changed that day gives a line for each; one
// changed again on a later day shows that later change on that day's sheet (the history of
// the record keeps every change).
namespace EntrySheet {

struct Entry {
    enum class Kind { Entered, Changed } kind = Kind::Entered;
    Stamp stamp;
    qint64 id = 0;
    qint64 code = 0;
    bool recordPresent = false;
    QString name;
    QString caseNumber;
    QString description;
    QString court;
    QDate due;
    QDate doneOn;
};

// In the order they were made. Throws AppError.
QList<Entry> ofDay(const Database& db, QDate day);

// "Hora", "Ação", "Usuário", "Estação", "Nome", "Processo", "Prazo", "Vencimento", "Situação".
QStringList titles(const QString& nameTitle, const QString& caseTitle);
QStringList cells(const Entry& entry);

} // namespace EntrySheet

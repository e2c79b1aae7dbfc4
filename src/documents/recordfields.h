#pragma once

#include "documentfields.h"
#include "titles/titlecatalogue.h"

#include <QList>
#include <QString>
#include <QStringList>

class DocumentTemplate;

// The fields of a record a template may use, named as the register names them: each field
// by its current title (the office's own, when it renamed it), its colon left out, and by
// its default title too; the opposing party's fields, whose titles repeat the client's, with
// " (parte contrária)" after the title; the four annotation blocks by the page each stands
// on, "Anotações" alone being the client's; then the office's own fields ("Hoje", "Hoje por
// extenso", "Cidade do escritório"). Case numbers and CPFs are written as the register writes
// them: in their usual form when their check digits match, as typed otherwise.
class RecordFields {
  public:
    // `titles` gives a field's current title by the id of its label.
    explicit RecordFields(const TitleCatalogue::TitleLookup& titles);

    const DocumentFields::Catalogue& catalogue() const { return m_catalogue; }
    // The record's columns (by position) a reader reads for values(), in that order.
    const QList<int>& columns() const { return m_columns; }

    // The texts of one record read in the order of columns(), with the office's own texts
    // (DocumentFields::officeTexts).
    DocumentFields::Values values(const QStringList& record, const QStringList& officeTexts) const;
    // The client's name in a record read in the order of columns(): what documents are named after.
    QString name(const QStringList& record) const;
    // The fields a template names that no record has, as typed.
    QStringList unknownIn(const DocumentTemplate& documentTemplate) const;

    // What a title becomes as a field: blanks and the colons at its end left out.
    static QString fieldTitle(const QString& title);

  private:
    void add(DocumentFields::Field field);

    DocumentFields::Catalogue m_catalogue;
    QList<int> m_columns;
    QStringList m_columnNames;
    int m_nameIndex = -1;
};

#pragma once

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

// The fields a document template names between double braces ("{{Nome}}"), and the texts
// one record gives them. A field is named by a title; titles match whatever the case and
// however many blanks stand around or between the words ("{{ nome  do processo }}" is
// "Nome do Processo").
namespace DocumentFields {

// The form a field's name is compared in.
QString key(QStringView title);

// "{{" + title + "}}", as a template writes it.
QString written(const QString& title);

// The texts of one record's fields, by title: what a template is filled with.
class Values {
  public:
    // Sets the text of the field `title`; a text with line breaks (CR LF, CR or LF) keeps
    // them, written as the document's own line break.
    void set(const QString& title, const QString& text);
    bool contains(QStringView title) const { return m_texts.contains(key(title)); }
    // The text of a field by its key(); nullptr when no field has that title.
    const QString* find(const QString& fieldKey) const;
    qsizetype size() const { return m_texts.size(); }

  private:
    friend class Catalogue;
    void setByKey(const QString& fieldKey, const QString& text);

    QHash<QString, QString> m_texts;
};

// One field a template may use, as the window lists it.
struct Field {
    QString title;           // what the template writes between the braces: "Nome"
    QStringList otherTitles; // also accepted: the default title of a field the office renamed
    QString group;           // the register's page it belongs to, or "Escritório"
    QString column;          // the record's column it shows; empty for the office's own
};

// Every field a template may use, in the order the window and the help list them. The
// catalogue is built once from the field titles; each record then gives its texts.
class Catalogue {
  public:
    void add(Field field);
    const QList<Field>& fields() const { return m_fields; }
    // The field a title names (its own title or another it accepts), or -1.
    int indexOf(QStringView title) const;
    // A record's texts, one per field in the catalogue's order, under every title each
    // field accepts.
    Values values(const QStringList& texts) const;

  private:
    QList<Field> m_fields;
    QHash<QString, int> m_byKey;
};

// The fields of the office's own that do not come from the record.
inline const QString kToday = QStringLiteral("Hoje");
inline const QString kTodayInWords = QStringLiteral("Hoje por extenso");
inline const QString kOfficeCity = QStringLiteral("Cidade do escritório");
inline const QString kOfficeGroup = QStringLiteral("Escritório");

// "11/12/2026".
QString dateText(const QDate& date);
// "11 de dezembro de 2026"; the first of a month as "1º de janeiro de 2027", as Brazilian
// documents write it.
QString dateInWords(const QDate& date);

// The office's own fields, for the end of the catalogue...
QList<Field> officeFields();
// ...and their texts on `today`, in the same order.
QStringList officeTexts(const QDate& today, const QString& officeCity);

} // namespace DocumentFields

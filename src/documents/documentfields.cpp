#include "documentfields.h"

#include <array>

namespace DocumentFields {

QString key(QStringView title) {
    QString folded;
    folded.reserve(title.size());
    bool blank = false;
    for (const QChar c : title.trimmed()) {
        if (c.isSpace()) {
            blank = true;
            continue;
        }
        if (blank)
            folded += u' ';
        blank = false;
        folded += c;
    }
    return folded.toCaseFolded();
}

QString written(const QString& title) {
    return QStringLiteral("{{") + title + QStringLiteral("}}");
}

void Values::set(const QString& title, const QString& text) {
    setByKey(key(title), text);
}

void Values::setByKey(const QString& fieldKey, const QString& text) {
    QString unified = text;
    if (unified.contains(u'\r'))
        unified.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    m_texts.insert(fieldKey, unified);
}

const QString* Values::find(const QString& fieldKey) const {
    const auto found = m_texts.constFind(fieldKey);
    return found == m_texts.constEnd() ? nullptr : &found.value();
}

void Catalogue::add(Field field) {
    const int index = static_cast<int>(m_fields.size());
    for (const QString& title : QStringList(field.title) + field.otherTitles) {
        if (!title.trimmed().isEmpty())
            m_byKey.insert(key(title), index); // a later field's title never hides an earlier one
    }
    m_fields.append(std::move(field));
}

int Catalogue::indexOf(QStringView title) const {
    return m_byKey.value(key(title), -1);
}

Values Catalogue::values(const QStringList& texts) const {
    Values values;
    for (auto it = m_byKey.constBegin(); it != m_byKey.constEnd(); ++it)
        values.setByKey(it.key(), texts.value(it.value()));
    return values;
}

QString dateText(const QDate& date) {
    return date.toString(QStringLiteral("dd/MM/yyyy"));
}

QString dateInWords(const QDate& date) {
    static const std::array<const char16_t*, 12> months = {
        u"janeiro", u"fevereiro", u"março",    u"abril",   u"maio",     u"junho",
        u"julho",   u"agosto",    u"setembro", u"outubro", u"novembro", u"dezembro"};
    if (!date.isValid())
        return {};
    const QString day = date.day() == 1 ? QStringLiteral("1º") : QString::number(date.day());
    return QStringLiteral("%1 de %2 de %3")
        .arg(day, QString::fromUtf16(months[date.month() - 1]), QString::number(date.year()));
}

QList<Field> officeFields() {
    return {Field{kToday, {}, kOfficeGroup, {}}, Field{kTodayInWords, {}, kOfficeGroup, {}},
            Field{kOfficeCity, {}, kOfficeGroup, {}}};
}

QStringList officeTexts(const QDate& today, const QString& officeCity) {
    return {dateText(today), dateInWords(today), officeCity};
}

} // namespace DocumentFields

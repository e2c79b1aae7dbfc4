#include "listingheading.h"

ListingHeading ListingHeading::completed(const QString& typedHeader) const {
    ListingHeading heading = *this;
    if (heading.header.isEmpty())
        heading.header = typedHeader;
    if (heading.title.isEmpty())
        heading.title = heading.header.isEmpty() ? QStringLiteral("Listagem de registros") : heading.header;
    if (!heading.printed.isValid())
        heading.printed = QDateTime::currentDateTime();
    return heading;
}

QStringList ListingHeading::details() const {
    QStringList lines;
    if (!header.isEmpty() && header != title)
        lines << header;
    if (!period.isEmpty())
        lines << QStringLiteral("Período: ") + period;
    if (!searches.isEmpty())
        lines << QStringLiteral("Consulta: ") + searches.join(QStringLiteral("; "));
    lines << printedText();
    return lines;
}

QString ListingHeading::printedText() const {
    return QStringLiteral("Impresso em %1 às %2")
        .arg(printed.toString(QStringLiteral("dd/MM/yyyy")), printed.toString(QStringLiteral("HH:mm")));
}

QStringList ListingHeading::runningHead() const {
    QStringList parts;
    for (const QString& part : {office, title, period}) {
        if (!part.isEmpty())
            parts << part;
    }
    QStringList lines{parts.join(QStringLiteral(" — "))};
    if (!subject.isEmpty())
        lines << subject;
    return lines;
}

QString ListingHeading::pdfTitle() const {
    return period.isEmpty() ? title : title + QStringLiteral(" — ") + period;
}

QString ListingHeading::pdfSubject() const {
    QString text = title;
    if (!subject.isEmpty())
        text += QStringLiteral(", ") + subject;
    if (!period.isEmpty())
        text += QStringLiteral(", período de ") + period;
    if (!searches.isEmpty())
        text += QStringLiteral(", consulta: ") + searches.join(QStringLiteral("; "));
    if (!office.isEmpty())
        text += QStringLiteral(" (") + office + u')';
    return text;
}

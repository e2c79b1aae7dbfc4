// An answer of the gazette's API, read as a page of the API and as a file saved by a browser,
// its communications gathered as a fetch gathers them for an office of two lawyers, and each
// text read as a reader sees it (an HTML text made plain) with its deadline suggested; and the
// input itself read as such a text (the seeds hold the courts' HTML texts).

#include "common/apperror.h"
#include "publications/deadlinesuggestion.h"
#include "publications/gazetteparser.h"
#include "publications/htmltext.h"
#include "publications/publicationtext.h"

#include <QByteArray>
#include <cstdint>

namespace {

const QList<OfficeLawyer> kOffice = {
    {QStringLiteral("Maria"), OabRegistration::from(QStringLiteral("123456"), QStringLiteral("SP"))},
    {QStringLiteral("João"), OabRegistration::from(QStringLiteral("98765"), QStringLiteral("RJ"))},
};

// What is read of a text: no more than it holds, and a text that is not HTML (a plain text
// quoting a tag among them) as it stands.
qsizetype readOf(const QString& text) {
    const QString shown = PublicationText::readable(text);
    if (shown.size() > text.size() || (!HtmlText::sniff(text).html && shown != text))
        __builtin_trap();
    return shown.size() + PublicationText::highlights(shown, QStringLiteral("10012345620248260100"),
                                                      {QStringLiteral("Maria"), QStringLiteral("João")})
                              .size();
}

qsizetype sizeOf(const Publication& publication) {
    qsizetype size = readOf(publication.text) + publication.organ.size() + publication.link.size() +
                     DeadlineSuggestions::suggest(publication).evidence.size();
    for (const PublicationLawyer& lawyer : publication.lawyers)
        size += lawyer.name.size() + lawyer.oab.text().size();
    for (const PublicationRecipient& recipient : publication.recipients)
        size += recipient.name.size();
    return size;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    qsizetype read = 0;
    try {
        PublicationCollector collector(kOffice);
        for (Publication& publication : GazetteParser::parse(bytes, GazetteParser::kApiPage).items)
            collector.add(std::move(publication));
        for (const Publication& publication : collector.take())
            read += sizeOf(publication);
    } catch (const AppError&) {
        // Refused with a message: what a malformed answer must give.
    }
    try {
        for (const Publication& publication :
             GazetteImport::parse(bytes, QStringLiteral("fuzz.json"), kOffice).publications)
            read += sizeOf(publication);
    } catch (const AppError&) {
    }
    read += GazetteParser::messageOf(bytes).size();
    read += readOf(GazetteParser::cleanText(QString::fromUtf8(bytes)));
    return read < 0;
}

// The readers of document templates, as the program reads a template someone sent the
// office: the first byte says what the rest is (a zip container, the XML of a Word or a
// LibreOffice part, an HTML letter, a chart's or a diagram's text, or a part of plain data
// such as the document's properties), and what reads is then filled, every field with a value
// that holds markup characters and a line break, every field of the word processor made plain
// text (Word's a hyperlink, its code read for where it leads). A container is read as a Word and as a
// LibreOffice package too, and made a document.

#include "common/apperror.h"
#include "documents/fieldinstruction.h"
#include "documents/htmlpart.h"
#include "documents/odfpackage.h"
#include "documents/wordpackage.h"
#include "documents/xmlpart.h"
#include "documents/zipcontainer.h"

#include <cstdint>

namespace {

const QString kName = QStringLiteral("modelo");
const QString kValue = QStringLiteral("Sá & <b>\n  {{Nome}}");

FieldCuts everyField(const QList<FieldScanner::Match>& matches) {
    return FieldCuts::of(matches, [](const FieldScanner::Match&) { return 0; });
}

void container(const QByteArray& bytes) {
    const ZipContainer zip(bytes, kName);
    QList<ZipContainer::Output> outputs;
    for (int i = 0; i < static_cast<int>(zip.entries().size()); ++i) {
        if (zip.entries()[i].size < (1 << 20))
            outputs.append({-1, zip.entries()[i].name, zip.read(i, 1 << 20), i == 0});
        else
            outputs.append({i, {}, {}, false});
    }
    (void)zip.write(outputs);
    try {
        const WordPackage word(zip, kName);
        (void)word.changes(true);
    } catch (const AppError&) {
        // not a Word document
    }
    const OdfPackage writer(zip, kName);
    (void)writer.changes(true);
}

void xmlPart(const QByteArray& bytes, XmlPart::Dialect dialect) {
    const ScannedText scanned = XmlPart::scan(bytes, dialect, kName);
    QSet<int> everyWordProcessorField;
    for (int field = 0; field < static_cast<int>(scanned.fieldResults.size()); ++field)
        everyWordProcessorField.insert(field);
    // Every field of Word's a hyperlink too, where its code says, or to a bookmark.
    QHash<int, XmlPart::Link> links;
    for (const int field : std::as_const(everyWordProcessorField)) {
        const auto link = FieldInstruction::hyperlink(scanned.fieldInstructions.value(field));
        links.insert(field,
                     link ? XmlPart::Link{QStringLiteral("rId1"), link->anchor, link->tooltip, link->frame}
                          : XmlPart::Link{{}, QStringLiteral("marca"), {}, {}});
    }
    const CompiledPart part =
        XmlPart::compile(bytes, dialect, everyField(scanned.matches), everyWordProcessorField, links, kName);
    (void)part.fill([&](const CompiledPart::Place& place,
                        QByteArray& out) { XmlPart::appendValue(dialect, place, kValue, out); },
                    [](const CompiledPart::Place&) { return kValue.size(); }, 64 << 20);
}

void letter(const QByteArray& bytes) {
    const HtmlPart::Decoded decoded = HtmlPart::decode(bytes, kName);
    const CompiledPart part =
        HtmlPart::compile(decoded, everyField(HtmlPart::scan(decoded.html, kName).matches));
    (void)part.fill([&](const CompiledPart::Place&,
                        QByteArray& out) { HtmlPart::appendValue(decoded.encoding, kValue, out); },
                    [](const CompiledPart::Place&) { return kValue.size(); }, 64 << 20);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char*>(data) + 1, static_cast<qsizetype>(size - 1));
    try {
        switch (data[0] % 6) {
        case 0:
            container(bytes);
            break;
        case 1:
            xmlPart(bytes, XmlPart::Dialect::Word);
            break;
        case 2:
            xmlPart(bytes, XmlPart::Dialect::OpenDocument);
            break;
        case 3:
            letter(bytes);
            break;
        case 5:
            xmlPart(bytes, XmlPart::Dialect::Drawing);
            break;
        default:
            xmlPart(bytes, XmlPart::Dialect::Data);
        }
    } catch (const AppError&) {
        // Refused: the template is damaged.
    }
    return 0;
}

// The readers of document templates, as the program reads a template someone sent the
// office: the first byte says what the rest is (a zip container, the XML of a Word or a
// LibreOffice part, or an HTML letter), and what reads is then filled, every field with a
// value that holds markup characters and a line break.

#include "common/apperror.h"
#include "documents/htmlpart.h"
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
}

void xmlPart(const QByteArray& bytes, XmlPart::Dialect dialect) {
    const CompiledPart part =
        XmlPart::compile(bytes, dialect, everyField(XmlPart::scan(bytes, dialect, kName)), kName);
    (void)part.fill([&](const CompiledPart::Place& place,
                        QByteArray& out) { XmlPart::appendValue(dialect, place.prefix, kValue, out); },
                    [](const CompiledPart::Place&) { return kValue.size(); }, 64 << 20);
}

void letter(const QByteArray& bytes) {
    const HtmlPart::Decoded decoded = HtmlPart::decode(bytes, kName);
    const CompiledPart part = HtmlPart::compile(decoded, everyField(HtmlPart::scan(decoded.html, kName)));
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
        switch (data[0] % 4) {
        case 0:
            container(bytes);
            break;
        case 1:
            xmlPart(bytes, XmlPart::Dialect::Word);
            break;
        case 2:
            xmlPart(bytes, XmlPart::Dialect::OpenDocument);
            break;
        default:
            letter(bytes);
        }
    } catch (const AppError&) {
        // Refused: the template is damaged.
    }
    return 0;
}

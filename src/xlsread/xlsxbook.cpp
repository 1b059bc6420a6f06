// SPDX-License-Identifier: GPL-3.0-or-later
#include "xlsread/xlsxbook.h"

#include "core/error.h"
#include "xlsread/bookarchive.h"
#include "xlsread/cellvalues.h"

#include <QXmlStreamReader>
#include <charconv>
#include <cstring>
#include <functional>
#include <map>
#include <utility>

namespace pelorix {

namespace {

using SheetContext = XlsxSheetContext;

// The readings both sheet readers share, on the attribute and element texts as the part holds
// them, so the byte scanner and the XML reader cannot read one cell two ways.

// A count or index: decimal digits, XML blanks around them allowed (an unsigned XML number).
bool unsignedNumber(std::string_view text, std::uint32_t& value)
{
    text = trimmedXml(text);
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return !text.empty() && text.front() != '-' && ec == std::errc()
        && ptr == text.data() + text.size();
}

// A1 -> column 0, row 0 (letters in either case); false for a text that is no reference.
bool cellReference(std::string_view ref, std::uint32_t& row, std::uint32_t& column)
{
    std::size_t i = 0;
    std::uint64_t c = 0;
    while (
        i < ref.size() && ((ref[i] >= 'A' && ref[i] <= 'Z') || (ref[i] >= 'a' && ref[i] <= 'z'))) {
        c = c * 26 + std::uint64_t((ref[i] & ~0x20) - 'A' + 1);
        if (c > 1u << 20) {
            return false;
        }
        ++i;
    }
    std::uint64_t r = 0;
    const std::size_t letters = i;
    while (i < ref.size() && ref[i] >= '0' && ref[i] <= '9') {
        r = r * 10 + std::uint64_t(ref[i] - '0');
        if (r > 0x7fffffffu) {
            return false;
        }
        ++i;
    }
    if (c == 0 || r == 0 || i != ref.size() || letters == i) {
        return false;
    }
    row = std::uint32_t(r - 1);
    column = std::uint32_t(c - 1);
    return true;
}

// The text of a .xlsx cell from its type (t), style (s), value (v) and inline text; false for a
// cell that cannot be (a shared string that is not there).
bool xlsxCellText(const SheetContext& context, std::string_view type, std::string_view style,
    std::string_view value, std::string_view inlineText, std::string& out)
{
    if (type == "s") {
        std::uint32_t index = 0;
        if (!unsignedNumber(value, index) || index >= context.shared.size()) {
            return false;
        }
        out = context.shared[index];
    } else if (type == "inlineStr") {
        out = inlineText;
    } else if (type == "b") {
        out = booleanText(value).value_or(value);
    } else if (type == "str" || type == "e") {
        out = value;
    } else if (type == "d") {
        out = isoDateText(value).value_or(std::string(value));
    } else {
        out = shortestNumber(value);
        std::uint32_t format = 0;
        if (!style.empty() && unsignedNumber(style, format) && format < context.styles.size()
            && context.styles[format] != DateStyle::None) {
            double serial = 0;
            const auto [end, ec] = std::from_chars(out.data(), out.data() + out.size(), serial);
            if (ec == std::errc() && end == out.data() + out.size()) {
                if (auto date
                    = serialDateText(serial, context.system1904, context.styles[format])) {
                    out = std::move(*date);
                }
            }
        }
    }
    return true;
}

// A byte scanner for the cells of a worksheet part, for speed: the XML reader costs
// microseconds a cell. It knows only what sheet parts hold; anything else (CDATA, an unknown
// entity, another encoding, a line end inside a text, a cut-off tag, text where the XML reader
// would read more) makes it answer false, and the XML reader reads the part instead. Where it
// answers true it has read what the XML reader reads.
class SheetScanner {
public:
    SheetScanner(const char* begin, const char* end, const SheetContext& context)
        : m_p(begin)
        , m_end(end)
        , m_context(context)
    {
    }

    template <class Add> bool scan(Add&& add)
    {
        std::uint32_t row = 0;
        std::uint32_t nextColumn = 0;
        bool inRow = false;
        if (!plainUtf8Declaration()) {
            return false;
        }
        while (true) {
            Tag tag;
            const Step step = nextTag(tag);
            if (step != Step::Found) {
                return step == Step::None;
            }
            if (tag.closing) {
                continue;
            }
            if (tag.local == "row") {
                std::uint32_t n = 0;
                row = tag.has(Tag::R) && unsignedNumber(tag.r, n) && n > 0 ? n - 1
                                                                           : (inRow ? row + 1 : 0);
                inRow = true;
                nextColumn = 0;
                continue;
            }
            if (tag.local != "c") {
                continue;
            }
            std::uint32_t r = row;
            std::uint32_t c = nextColumn;
            if (tag.has(Tag::R) && !tag.r.empty() && !cellReference(tag.r, r, c)) {
                return false;
            }
            nextColumn = c + 1;
            if (tag.selfClosing) {
                continue;
            }
            std::string value;
            std::string inlineText;
            bool hasValue = false;
            if (!readCell(value, inlineText, hasValue)) {
                return false;
            }
            if (!hasValue) {
                continue;
            }
            std::string text;
            if (!xlsxCellText(m_context, tag.t, tag.s, value, inlineText, text)) {
                return false;
            }
            add(r, c, std::string_view(text));
        }
    }

private:
    struct Tag {
        enum Seen { R = 1, T = 2, S = 4 };
        std::string_view local;
        std::string_view r;
        std::string_view t;
        std::string_view s;
        int seen = 0;
        bool closing = false;
        bool selfClosing = false;
        bool has(Seen which) const { return (seen & which) != 0; }
    };

    const char* find(char ch) const
    {
        return static_cast<const char*>(std::memchr(m_p, ch, std::size_t(m_end - m_p)));
    }

    // The XML declaration, when there is one, names no encoding but UTF-8.
    bool plainUtf8Declaration() const
    {
        const std::string_view rest(m_p, std::size_t(m_end - m_p));
        if (!rest.starts_with("<?xml")) {
            return true;
        }
        const std::size_t close = rest.find("?>");
        const std::string_view declaration = rest.substr(0, close);
        const std::size_t at = declaration.find("encoding");
        if (at == std::string_view::npos) {
            return true;
        }
        std::string_view name = declaration.substr(at + 8);
        const std::size_t open = name.find_first_of("\"'");
        if (open == std::string_view::npos) {
            return false;
        }
        name = name.substr(open + 1, 5);
        return name.size() == 5 && (name[0] | 0x20) == 'u' && (name[1] | 0x20) == 't'
            && (name[2] | 0x20) == 'f' && name[3] == '-' && name[4] == '8';
    }

    enum class Step { Found, None, Broken };

    // The next tag from the cursor on, passing over declarations, comments and processing
    // instructions: None when no tag is left, Broken for one that is cut off or malformed.
    Step nextTag(Tag& tag)
    {
        while (true) {
            const char* lt = find('<');
            if (!lt) {
                return Step::None;
            }
            m_p = lt + 1;
            if (m_p >= m_end) {
                return Step::Broken;
            }
            if (*m_p == '?' || *m_p == '!') {
                if (!skipSpecial()) {
                    return Step::Broken;
                }
                continue;
            }
            return readTag(tag) ? Step::Found : Step::Broken;
        }
    }

    bool skipSpecial()
    {
        const std::string_view rest(m_p, std::size_t(m_end - m_p));
        if (rest.starts_with("!--")) {
            const std::size_t e = rest.find("-->");
            if (e == std::string_view::npos) {
                return false;
            }
            m_p += e + 3;
            return true;
        }
        if (rest.starts_with("![CDATA[") || rest.starts_with("!DOCTYPE")) {
            return false;
        }
        const char* gt = find('>');
        if (!gt) {
            return false;
        }
        m_p = gt + 1;
        return true;
    }

    static bool isSpace(char ch) { return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r'; }

    static std::string_view localName(std::string_view full)
    {
        const std::size_t colon = full.rfind(':');
        return colon == std::string_view::npos ? full : full.substr(colon + 1);
    }

    // After '<': the name, the attributes r, t and s (the first of each local name, as the
    // XML reader takes them), and the tag's end.
    bool readTag(Tag& tag)
    {
        if (*m_p == '/') {
            tag.closing = true;
            ++m_p;
        }
        const char* name = m_p;
        while (m_p < m_end && !isSpace(*m_p) && *m_p != '>' && *m_p != '/') {
            ++m_p;
        }
        tag.local = localName(std::string_view(name, std::size_t(m_p - name)));
        while (true) {
            while (m_p < m_end && isSpace(*m_p)) {
                ++m_p;
            }
            if (m_p >= m_end) {
                return false;
            }
            if (*m_p == '>') {
                ++m_p;
                return true;
            }
            if (*m_p == '/') {
                if (m_p + 1 >= m_end || m_p[1] != '>') {
                    return false;
                }
                tag.selfClosing = true;
                m_p += 2;
                return true;
            }
            const char* an = m_p;
            while (m_p < m_end && *m_p != '=' && !isSpace(*m_p) && *m_p != '>') {
                ++m_p;
            }
            const std::string_view attribute(an, std::size_t(m_p - an));
            while (m_p < m_end && isSpace(*m_p)) {
                ++m_p;
            }
            if (m_p >= m_end || *m_p != '=') {
                return false;
            }
            ++m_p;
            while (m_p < m_end && isSpace(*m_p)) {
                ++m_p;
            }
            if (m_p >= m_end || (*m_p != '"' && *m_p != '\'')) {
                return false;
            }
            const char quote = *m_p++;
            const char* v = m_p;
            const char* ve
                = static_cast<const char*>(std::memchr(m_p, quote, std::size_t(m_end - m_p)));
            if (!ve) {
                return false;
            }
            m_p = ve + 1;
            const std::string_view value(v, std::size_t(ve - v));
            // Namespace declarations are not attributes to the XML reader.
            if (attribute == "xmlns" || attribute.starts_with("xmlns:")) {
                continue;
            }
            const std::string_view local = localName(attribute);
            Tag::Seen which = Tag::R;
            std::string_view* into = nullptr;
            if (local == "r") {
                into = &tag.r;
            } else if (local == "t") {
                into = &tag.t;
                which = Tag::T;
            } else if (local == "s") {
                into = &tag.s;
                which = Tag::S;
            }
            if (!into || tag.has(which)) {
                continue;
            }
            // Entities and blanks the XML reader would turn to spaces are its to read.
            if (value.find_first_of("&<\t\r\n") != std::string_view::npos) {
                return false;
            }
            *into = value;
            tag.seen |= which;
        }
    }

    // The character of one of XML's five named entities; 0 for another name.
    static char namedEntity(std::string_view name)
    {
        static constexpr std::pair<std::string_view, char> entities[]
            = { { "lt", '<' }, { "gt", '>' }, { "amp", '&' }, { "quot", '"' }, { "apos", '\'' } };
        for (const auto& [entity, ch] : entities) {
            if (name == entity) {
                return ch;
            }
        }
        return 0;
    }

    // Text up to the next '<', entities decoded; false where the XML reader would read it
    // otherwise (a line end, which it turns to LF).
    bool readText(std::string& out)
    {
        const char* lt = find('<');
        if (!lt) {
            return false;
        }
        if (std::memchr(m_p, '\r', std::size_t(lt - m_p))) {
            return false;
        }
        while (m_p < lt) {
            const char* amp
                = static_cast<const char*>(std::memchr(m_p, '&', std::size_t(lt - m_p)));
            if (!amp) {
                out.append(m_p, std::size_t(lt - m_p));
                m_p = lt;
                break;
            }
            out.append(m_p, std::size_t(amp - m_p));
            const char* semi
                = static_cast<const char*>(std::memchr(amp, ';', std::size_t(lt - amp)));
            if (!semi || semi - amp > 12) {
                return false;
            }
            const std::string_view e(amp + 1, std::size_t(semi - amp - 1));
            if (const char named = namedEntity(e)) {
                out += named;
            } else if (e.size() > 1 && e[0] == '#') {
                std::uint32_t code = 0;
                const bool hex = e[1] == 'x';
                const auto [ptr, ec] = std::from_chars(
                    e.data() + (hex ? 2 : 1), e.data() + e.size(), code, hex ? 16 : 10);
                // Only the characters XML allows; the XML reader refuses the others.
                if (ec != std::errc() || ptr != e.data() + e.size() || code < 0x20
                    || code > 0x10ffff || (code >= 0xd800 && code < 0xe000) || code == 0xfffe
                    || code == 0xffff) {
                    return false;
                }
                const QByteArray utf8
                    = QString::fromUcs4(reinterpret_cast<const char32_t*>(&code), 1).toUtf8();
                out.append(utf8.constData(), std::size_t(utf8.size()));
            } else {
                return false;
            }
            m_p = semi + 1;
        }
        return true;
    }

    // The text of an element that holds text alone, through its end tag: the XML reader reads
    // such an element whole, and anything inside it (a comment, a child) is its to read.
    bool readTextElement(std::string_view local, std::string& out)
    {
        if (!readText(out) || m_end - m_p < 2 || m_p[1] != '/') {
            return false;
        }
        ++m_p;
        Tag end;
        return readTag(end) && end.closing && end.local == local;
    }

    // The children of a cell up to its end tag, as the XML reader takes them: the value of a
    // <v> child, the texts of an <is> child's <t> and <r><t> children; every other element
    // with what it holds is passed over.
    bool readCell(std::string& value, std::string& inlineText, bool& hasValue)
    {
        std::vector<std::string_view> open; // the elements inside the cell, outermost first
        while (true) {
            Tag tag;
            if (nextTag(tag) != Step::Found) {
                return false;
            }
            if (tag.closing) {
                if (open.empty()) {
                    return tag.local == "c";
                }
                if (open.back() != tag.local) {
                    return false;
                }
                open.pop_back();
                continue;
            }
            const bool inInline = !open.empty() && open.front() == "is";
            const bool text = (open.empty() && tag.local == "v")
                || (inInline && tag.local == "t"
                    && (open.size() == 1 || (open.size() == 2 && open[1] == "r")));
            if (open.empty() && (tag.local == "v" || tag.local == "is")) {
                hasValue = true;
            }
            if (tag.selfClosing) {
                if (open.empty() && tag.local == "v") {
                    value.clear();
                }
                continue;
            }
            if (!text) {
                open.push_back(tag.local);
                continue;
            }
            if (tag.local == "v") {
                value.clear();
                if (!readTextElement("v", value)) {
                    return false;
                }
            } else if (!readTextElement("t", inlineText)) {
                return false;
            }
        }
    }

    const char* m_p;
    const char* m_end;
    const SheetContext& m_context;
};

// The cells of a worksheet part through the XML reader; what it cannot read raises an error
// on xml.
void readSheetXml(QXmlStreamReader& xml, const SheetContext& context,
    const std::function<void(std::uint32_t, std::uint32_t, std::string_view)>& add)
{
    std::uint32_t row = 0;
    std::uint32_t nextColumn = 0;
    bool inRow = false;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) {
            continue;
        }
        if (xml.name() == u"row") {
            const QXmlStreamAttributes attributes = xml.attributes();
            std::uint32_t n = 0;
            row = unsignedNumber(xmlAttribute(attributes, "r").toUtf8().toStdString(), n) && n > 0
                ? n - 1
                : (inRow ? row + 1 : 0);
            inRow = true;
            nextColumn = 0;
            continue;
        }
        if (xml.name() != u"c") {
            continue;
        }
        const QXmlStreamAttributes attributes = xml.attributes();
        const std::string type = xmlAttribute(attributes, "t").toUtf8().toStdString();
        const std::string style = xmlAttribute(attributes, "s").toUtf8().toStdString();
        const std::string ref = xmlAttribute(attributes, "r").toUtf8().toStdString();
        std::uint32_t r = row;
        std::uint32_t c = nextColumn;
        if (!ref.empty() && !cellReference(ref, r, c)) {
            xml.raiseError(QStringLiteral("bad reference"));
            return;
        }
        nextColumn = c + 1;
        QString value;
        QString inlineText;
        bool hasValue = false;
        while (xml.readNextStartElement()) {
            if (xml.name() == u"v") {
                value = xml.readElementText();
                hasValue = true;
            } else if (xml.name() == u"is") {
                while (xml.readNextStartElement()) {
                    if (xml.name() == u"t") {
                        inlineText += xml.readElementText();
                    } else if (xml.name() == u"r") {
                        while (xml.readNextStartElement()) {
                            if (xml.name() == u"t") {
                                inlineText += xml.readElementText();
                            } else {
                                xml.skipCurrentElement();
                            }
                        }
                    } else {
                        xml.skipCurrentElement();
                    }
                }
                hasValue = true;
            } else {
                xml.skipCurrentElement();
            }
        }
        if (!hasValue || xml.hasError()) {
            continue;
        }
        std::string text;
        if (!xlsxCellText(context, type, style, value.toUtf8().toStdString(),
                inlineText.toUtf8().toStdString(), text)) {
            xml.raiseError(QStringLiteral("bad shared string"));
            return;
        }
        add(r, c, text);
    }
}

} // namespace

bool scanXlsxSheetPart(std::string_view xml, const XlsxSheetContext& context, ZipBookReader& into)
{
    SheetScanner scanner(xml.data(), xml.data() + xml.size(), context);
    return scanner.scan(
        [&](std::uint32_t r, std::uint32_t c, std::string_view text) { into.add(r, c, text); });
}

void readXlsxSheetPart(const QByteArray& xml, const XlsxSheetContext& context, ZipBookReader& into)
{
    QXmlStreamReader reader(xml);
    readSheetXml(reader, context,
        [&](std::uint32_t r, std::uint32_t c, std::string_view text) { into.add(r, c, text); });
    if (reader.hasError()) {
        throw Error(damagedBookReason());
    }
}

namespace {

// The part of the workbook's first sheet, found through its relationship, and the workbook's
// date system.
QString firstSheetPart(BookArchive& archive, SheetContext& context)
{
    QString firstId;
    archive.read(QStringLiteral("xl/workbook.xml"), [&](QXmlStreamReader& xml) {
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement) {
                continue;
            }
            if (xml.name() == u"workbookPr") {
                const QStringView system = xmlAttribute(xml.attributes(), "date1904");
                context.system1904 = system == u"1" || system == u"true";
            } else if (xml.name() == u"sheet") {
                firstId = xmlAttribute(xml.attributes(), "id").toString();
                return;
            }
        }
    });
    QString sheetPart = QStringLiteral("xl/worksheets/sheet1.xml");
    if (firstId.isEmpty()) {
        return sheetPart;
    }
    archive.read(QStringLiteral("xl/_rels/workbook.xml.rels"), [&](QXmlStreamReader& xml) {
        while (!xml.atEnd()) {
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"Relationship"
                && xmlAttribute(xml.attributes(), "Id") == firstId) {
                const QString target = xmlAttribute(xml.attributes(), "Target").toString();
                sheetPart = target.startsWith(QLatin1Char('/')) ? target.mid(1)
                                                                : QStringLiteral("xl/") + target;
                return;
            }
        }
    });
    return sheetPart;
}

void readSharedStrings(BookArchive& archive, SheetContext& context)
{
    archive.read(QStringLiteral("xl/sharedStrings.xml"), [&](QXmlStreamReader& xml) {
        QString current;
        int phonetic = 0;
        while (!xml.atEnd()) {
            switch (xml.readNext()) {
            case QXmlStreamReader::StartElement:
                if (xml.name() == u"si") {
                    current.clear();
                } else if (xml.name() == u"rPh") {
                    ++phonetic;
                } else if (xml.name() == u"t" && phonetic == 0) {
                    current += xml.readElementText();
                }
                break;
            case QXmlStreamReader::EndElement:
                if (xml.name() == u"si") {
                    context.shared.push_back(current.toStdString());
                } else if (xml.name() == u"rPh") {
                    --phonetic;
                }
                break;
            default:
                break;
            }
        }
    });
}

// Dates are numbers there; what the number format of a cell's style shows makes them dates.
void readCellStyles(BookArchive& archive, SheetContext& context)
{
    archive.read(QStringLiteral("xl/styles.xml"), [&](QXmlStreamReader& xml) {
        std::map<int, DateStyle> custom;
        bool inCellFormats = false;
        while (!xml.atEnd()) {
            const auto token = xml.readNext();
            if (token == QXmlStreamReader::EndElement && xml.name() == u"cellXfs") {
                inCellFormats = false;
            }
            if (token != QXmlStreamReader::StartElement) {
                continue;
            }
            const QXmlStreamAttributes a = xml.attributes();
            if (xml.name() == u"numFmt") {
                custom[xmlAttribute(a, "numFmtId").toInt()]
                    = dateStyleOfFormat(xmlAttribute(a, "formatCode").toUtf8().toStdString());
            } else if (xml.name() == u"cellXfs") {
                inCellFormats = true;
            } else if (inCellFormats && xml.name() == u"xf") {
                const int id = xmlAttribute(a, "numFmtId").toInt();
                const auto found = custom.find(id);
                context.styles.push_back(
                    found != custom.end() ? found->second : dateStyleOfBuiltInFormat(id));
                if (context.styles.size() > (1u << 20)) {
                    xml.raiseError(QStringLiteral("too many styles"));
                }
            }
        }
    });
}

// The sheet part by the byte scanner when it takes it, else by the XML reader.
void readSheet(BookArchive& archive, const QString& sheetPart, const SheetContext& context,
    ZipBookReader& book)
{
    QByteArray whole;
    if (archive.readWhole(sheetPart, whole) && whole.startsWith('<')) {
        if (scanXlsxSheetPart(
                std::string_view(whole.constData(), std::size_t(whole.size())), context, book)) {
            return;
        }
        book.clear();
    }
    // The unpacked bytes are counted once for the limits, whichever reader ends up reading.
    archive.uncount(whole);
    whole = QByteArray();
    const bool found = archive.read(sheetPart, [&](QXmlStreamReader& xml) {
        readSheetXml(xml, context,
            [&](std::uint32_t r, std::uint32_t c, std::string_view text) { book.add(r, c, text); });
    });
    if (!found) {
        throw Error(notABookReason());
    }
}

} // namespace

void readXlsxBook(BookArchive& archive, ZipBookReader& book)
{
    SheetContext context;
    const QString sheetPart = firstSheetPart(archive, context);
    readSharedStrings(archive, context);
    readCellStyles(archive, context);
    readSheet(archive, sheetPart, context, book);
}

} // namespace pelorix

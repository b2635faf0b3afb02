/*
 * Loads a print template from JSON into a checked grid of cells, and lets a caller write texts
 * into it. load reads the bytes and parse checks the format mark, then has a TemplateReader
 * convert the settings, grid, default look and cells. The reader notes the first fault instead of
 * stopping, so parse must test it before giving out a result. An accepted template has cells that
 * lie inside the grid and never overlap; setCellText keeps this true, and coveringCell relies on
 * it.
 */
#include "documents/ReportTemplate.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMarginsF>

#include <cmath>
#include <map>

namespace qinghe {

namespace {

constexpr auto kFormat = "qinghe-grd 1";
constexpr int kMaxCells = 200; // rows and columns each: far more than a page holds
constexpr int kMaxNumber = 100000;

// Reads a template's JSON; the first fault found is kept, and every read after it gives defaults.
class TemplateReader {
public:
    // Empty as long as everything read was acceptable; parse uses it as the success flag.
    QString fault;

    // Records a fault; converts to a default value of whatever the failing read returns.
    struct Failed {
        // Lets one "return fail(...)" serve methods of different return types: 0 for an int, an
        // empty vector, an invalid QColor. These values are placeholders that parse throws away
        // along with the result.
        template <class T> operator T() const { return T{}; }
    };
    Failed fail(const QString& text)
    {
        // Later faults may only follow from the placeholder of the first one, so they must not
        // replace it.
        if (fault.isEmpty())
            fault = text;
        return {};
    }

    int positiveInt(const QJsonValue& value, const QString& what) { return wholeNumber(value, 1, what); }
    int nonNegativeInt(const QJsonValue& value, const QString& what) { return wholeNumber(value, 0, what); }

    // A whole number from `least` up to kMaxNumber (10 m in 0.1 mm: more than any paper).
    int wholeNumber(const QJsonValue& value, int least, const QString& what)
    {
        // A missing key or a JSON string is not a double and is refused, as is a fraction: 230
        // passes, 23.5 does not. The range is tested before the cast, so int(number) cannot
        // overflow.
        const double number = value.toDouble(-1);
        if (!value.isDouble() || number < least || number > kMaxNumber || number != std::floor(number))
            return fail(QStringLiteral("%1 必须是 %2 到 %3 之间的整数").arg(what).arg(least).arg(kMaxNumber));
        return int(number);
    }

    std::vector<int> lengths(const QJsonValue& value, const QString& what)
    {
        if (!value.isArray() || value.toArray().isEmpty() || value.toArray().size() > kMaxCells)
            return fail(QStringLiteral("缺少 %1，或其个数不在 1 到 %2 之间").arg(what).arg(kMaxCells));
        std::vector<int> result;
        // Each length must be at least 1. A bad one is stored as 0, but its fault makes parse
        // reject the template.
        for (const QJsonValue& length : value.toArray())
            result.push_back(positiveInt(length, what));
        return result;
    }

    QPageSize::PageSizeId paperOf(const QString& name)
    {
        static const std::map<QString, QPageSize::PageSizeId> papers = {
            {QStringLiteral("A3"), QPageSize::A3},         {QStringLiteral("A4"), QPageSize::A4},
            {QStringLiteral("A5"), QPageSize::A5},         {QStringLiteral("B5"), QPageSize::B5},
            {QStringLiteral("Letter"), QPageSize::Letter}, {QStringLiteral("Legal"), QPageSize::Legal}};
        const auto found = papers.find(name);
        if (found == papers.end())
            return fail(QStringLiteral("不认识的纸张 \"%1\"（可用 A3、A4、A5、B5、Letter、Legal）").arg(name));
        return found->second;
    }

    PrintSettings printSettingsOf(const QJsonObject& print)
    {
        // Starts from the defaults of PrintSettings, so a template without "print", or with only
        // some of its keys, is still valid.
        PrintSettings settings;
        if (print.contains(QStringLiteral("paper")))
            settings.paper = paperOf(print.value(QStringLiteral("paper")).toString());
        const QString orientation = print.value(QStringLiteral("orientation")).toString(QStringLiteral("portrait"));
        if (orientation == QStringLiteral("landscape"))
            settings.orientation = QPageLayout::Landscape;
        else if (orientation != QStringLiteral("portrait"))
            return fail(QStringLiteral("纸张方向只能是 portrait 或 landscape"));
        const QJsonObject margins = print.value(QStringLiteral("margins")).toObject();
        // Pairs each key with the field it fills, so one loop handles the four sides. A side that
        // is not named keeps its default; 0 is allowed.
        const std::pair<const char*, int*> sides[] = {{"left", &settings.leftMargin},
                                                      {"top", &settings.topMargin},
                                                      {"right", &settings.rightMargin},
                                                      {"bottom", &settings.bottomMargin}};
        for (const auto& [name, target] : sides)
            if (margins.contains(QLatin1String(name)))
                *target = nonNegativeInt(margins.value(QLatin1String(name)), QStringLiteral("页边距 %1").arg(name));
        if (print.contains(QStringLiteral("zoom")))
            settings.zoom = nonNegativeInt(print.value(QStringLiteral("zoom")), QStringLiteral("缩放 zoom"));
        return settings;
    }

    Qt::Alignment horizontalOf(const QString& name)
    {
        if (name == QStringLiteral("left"))
            return Qt::AlignLeft;
        if (name == QStringLiteral("center"))
            return Qt::AlignHCenter;
        if (name == QStringLiteral("right"))
            return Qt::AlignRight;
        return fail(QStringLiteral("align 只能是 left、center 或 right"));
    }

    Qt::Alignment verticalOf(const QString& name)
    {
        if (name == QStringLiteral("top"))
            return Qt::AlignTop;
        if (name == QStringLiteral("middle"))
            return Qt::AlignVCenter;
        if (name == QStringLiteral("bottom"))
            return Qt::AlignBottom;
        return fail(QStringLiteral("valign 只能是 top、middle 或 bottom"));
    }

    int bordersOf(const QJsonValue& value)
    {
        // A string other than "all" or "none" falls through to the array test and is refused
        // there.
        if (value.isString()) {
            if (value.toString() == QStringLiteral("all"))
                return TemplateCell::All;
            if (value.toString() == QStringLiteral("none"))
                return 0;
        }
        if (!value.isArray())
            return fail(QStringLiteral("border 只能是 \"all\"、\"none\" 或边的列表"));
        // Sides combine as bits: ["left", "bottom"] gives 1 | 8 = 9. An empty list gives 0, no
        // border, and a repeated side changes nothing.
        int borders = 0;
        for (const QJsonValue& side : value.toArray()) {
            const QString name = side.toString();
            if (name == QStringLiteral("left"))
                borders |= TemplateCell::Left;
            else if (name == QStringLiteral("top"))
                borders |= TemplateCell::Top;
            else if (name == QStringLiteral("right"))
                borders |= TemplateCell::Right;
            else if (name == QStringLiteral("bottom"))
                borders |= TemplateCell::Bottom;
            else
                return fail(QStringLiteral("不认识的边 \"%1\"").arg(name));
        }
        return borders;
    }

    QColor colorOf(const QJsonValue& value)
    {
        // Empty text is not a valid colour, so a look that names a colour must give a real one.
        const QColor color = QColor::fromString(value.toString());
        if (!color.isValid())
            return fail(QStringLiteral("不认识的颜色 \"%1\"").arg(value.toString()));
        return color;
    }

    // Applies the look properties an object names to a cell; the others stay.
    void applyLook(const QJsonObject& look, TemplateCell* cell)
    {
        if (look.contains(QStringLiteral("font"))) {
            const QJsonValue font = look.value(QStringLiteral("font"));
            // The named families replace the inherited ones instead of adding to them. For a
            // string the loop below has nothing to do, because toArray() is then empty.
            cell->font.families.clear();
            if (font.isString())
                cell->font.families << font.toString();
            for (const QJsonValue& family : font.toArray())
                cell->font.families << family.toString();
        }
        if (look.contains(QStringLiteral("size"))) {
            // A size that is not a number reads as 0 and so fails the range test. Returning here
            // skips the remaining properties, which no longer matter once a fault is noted.
            const double points = look.value(QStringLiteral("size")).toDouble();
            if (!(points >= 4 && points <= 96))
                return void(fail(QStringLiteral("字号 size 必须在 4 到 96 之间")));
            cell->font.points = points;
        }
        if (look.contains(QStringLiteral("bold")))
            cell->font.bold = look.value(QStringLiteral("bold")).toBool();
        if (look.contains(QStringLiteral("italic")))
            cell->font.italic = look.value(QStringLiteral("italic")).toBool();
        // Only the horizontal half is replaced: "right" on a cell with AlignLeft | AlignVCenter
        // gives AlignRight | AlignVCenter. "valign" does the reverse, so a style can set one and
        // the cell the other.
        if (look.contains(QStringLiteral("align")))
            cell->alignment = horizontalOf(look.value(QStringLiteral("align")).toString()) |
                              (cell->alignment & Qt::AlignVertical_Mask);
        if (look.contains(QStringLiteral("valign")))
            cell->alignment = (cell->alignment & Qt::AlignHorizontal_Mask) |
                              verticalOf(look.value(QStringLiteral("valign")).toString());
        if (look.contains(QStringLiteral("wrap")))
            cell->wrap = look.value(QStringLiteral("wrap")).toBool();
        if (look.contains(QStringLiteral("border")))
            cell->borders = bordersOf(look.value(QStringLiteral("border")));
        if (look.contains(QStringLiteral("borderWidth")))
            cell->borderWidth = positiveInt(look.value(QStringLiteral("borderWidth")), QStringLiteral("borderWidth"));
        if (look.contains(QStringLiteral("background")))
            cell->background = colorOf(look.value(QStringLiteral("background")));
        if (look.contains(QStringLiteral("color")))
            cell->color = colorOf(look.value(QStringLiteral("color")));
        if (look.contains(QStringLiteral("prefix")))
            cell->prefix = look.value(QStringLiteral("prefix")).toString();
    }

    std::pair<int, int> pairOf(const QJsonValue& value, const QString& what)
    {
        const QJsonArray pair = value.toArray();
        if (pair.size() != 2)
            return fail(QStringLiteral("%1 必须是 [行, 列]").arg(what));
        // Braces evaluate from left to right, so when both numbers are bad the fault reported is
        // the row's. Both must be at least 1.
        return {positiveInt(pair[0], what), positiveInt(pair[1], what)};
    }
};

} // namespace

QPageLayout PrintSettings::pageLayout() const
{
    // Dividing by 10.0 keeps the tenths: 155 becomes 15.5 mm, where integer division would give
    // 15. The zoom is not part of the layout; scale() supplies it.
    return QPageLayout(QPageSize(paper), orientation,
                       QMarginsF(leftMargin / 10.0, topMargin / 10.0, rightMargin / 10.0, bottomMargin / 10.0),
                       QPageLayout::Millimeter);
}

std::optional<ReportTemplate> ReportTemplate::load(const QString& path, QString* error)
{
    const QString shown = QDir::toNativeSeparators(path);
    // Tested apart from open() so that a missing file and an unreadable one get different
    // messages.
    if (!QFileInfo::exists(path)) {
        *error = QStringLiteral("找不到打印模板文件：%1").arg(shown);
        return std::nullopt;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("无法读取打印模板文件：%1").arg(shown);
        return std::nullopt;
    }
    QString fault;
    std::optional<ReportTemplate> loaded = parse(file.readAll(), &fault);
    if (!loaded)
        *error = QStringLiteral("打印模板文件 %1 格式有误：%2").arg(shown, fault);
    return loaded;
}

std::optional<ReportTemplate> ReportTemplate::parse(const QByteArray& json, QString* error)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (document.isNull() || !document.isObject()) {
        *error =
            QStringLiteral("不是有效的 JSON 文档（%1，位置 %2）").arg(parseError.errorString()).arg(parseError.offset);
        return std::nullopt;
    }
    const QJsonObject root = document.object();
    if (root.value(QStringLiteral("format")).toString() != QLatin1String(kFormat)) {
        *error = QStringLiteral("不是本系统的打印模板（format 应为 \"%1\"）").arg(QLatin1String(kFormat));
        return std::nullopt;
    }
    // One reader serves the whole parse, so a fault in any section is still there at the end. The
    // grid and the default look are read before the cells, which are checked against the one and
    // copied from the other.
    TemplateReader reader;
    ReportTemplate result;
    result.title_ = root.value(QStringLiteral("title")).toString();
    result.print_ = reader.printSettingsOf(root.value(QStringLiteral("print")).toObject());
    result.columnWidths_ = reader.lengths(root.value(QStringLiteral("columns")), QStringLiteral("列宽 columns"));
    result.rowHeights_ = reader.lengths(root.value(QStringLiteral("rows")), QStringLiteral("行高 rows"));
    reader.applyLook(root.value(QStringLiteral("defaults")).toObject(), &result.defaultCell_);

    const QJsonObject styles = root.value(QStringLiteral("styles")).toObject();
    const QJsonArray cells = root.value(QStringLiteral("cells")).toArray();
    for (qsizetype i = 0; i < cells.size() && reader.fault.isEmpty(); ++i) {
        const QJsonObject object = cells[i].toObject();
        const QString which = QStringLiteral("第 %1 个单元格").arg(i + 1);
        // The look is built in layers, the later one winning: defaults, then the styles in the
        // order listed, then the cell's own properties. With default size 10, a style's size 14
        // and the cell's own size 12, the cell gets 12. A cell without "span" stays 1 by 1.
        TemplateCell cell = result.defaultCell_;
        std::tie(cell.row, cell.column) =
            reader.pairOf(object.value(QStringLiteral("at")), which + QStringLiteral(" at"));
        if (object.contains(QStringLiteral("span")))
            std::tie(cell.rowSpan, cell.columnSpan) =
                reader.pairOf(object.value(QStringLiteral("span")), which + QStringLiteral(" span"));
        QJsonArray styleNames = object.value(QStringLiteral("style")).toArray();
        // A single style may be written as a plain string; it is treated as a list of one.
        if (object.value(QStringLiteral("style")).isString())
            styleNames = {object.value(QStringLiteral("style"))};
        for (const QJsonValue& name : styleNames) {
            if (!styles.contains(name.toString()))
                reader.fail(which + QStringLiteral(" 的样式 \"%1\" 不存在").arg(name.toString()));
            reader.applyLook(styles.value(name.toString()).toObject(), &cell);
        }
        reader.applyLook(object, &cell);
        cell.text = object.value(QStringLiteral("text")).toString();
        // After a fault the row, column or span may be a placeholder 0, so the checks below would
        // mean nothing.
        if (!reader.fault.isEmpty())
            break;
        // The last row covered is row + rowSpan - 1: a cell at row 3 spanning 2 ends at row 4,
        // which fits a grid of 4 rows but not one of 3. Each number is at most 100000, so the sums
        // fit an int. This check must come before the overlap loops, as it also limits them to the
        // grid.
        if (cell.row + cell.rowSpan - 1 > result.rowCount() ||
            cell.column + cell.columnSpan - 1 > result.columnCount()) {
            reader.fail(which +
                        QStringLiteral(" 超出表格（%1 行 %2 列）").arg(result.rowCount()).arg(result.columnCount()));
            break;
        }
        // Compares every place of the new cell with the cells accepted so far. It is added only
        // afterwards, or it would collide with itself.
        for (int r = cell.row; r < cell.row + cell.rowSpan && reader.fault.isEmpty(); ++r)
            for (int c = cell.column; c < cell.column + cell.columnSpan && reader.fault.isEmpty(); ++c)
                if (result.coveringCell(r, c) >= 0)
                    reader.fail(which + QStringLiteral(" 与另一个单元格重叠于 %1,%2").arg(r).arg(c));
        result.cells_.push_back(cell);
    }
    // Also catches faults in the settings, grid or defaults, for which the loop above did not run
    // at all.
    if (!reader.fault.isEmpty()) {
        *error = reader.fault;
        return std::nullopt;
    }
    return result;
}

int ReportTemplate::coveringCell(int row, int column) const
{
    // A span ends before row + rowSpan: a cell at row 2 spanning 2 covers rows 2 and 3. As cells
    // do not overlap, the first hit is the only one.
    for (size_t i = 0; i < cells_.size(); ++i) {
        const TemplateCell& cell = cells_[i];
        if (row >= cell.row && row < cell.row + cell.rowSpan && column >= cell.column &&
            column < cell.column + cell.columnSpan)
            return int(i);
    }
    return -1;
}

const TemplateCell* ReportTemplate::cellAt(int row, int column) const
{
    const int index = coveringCell(row, column);
    if (index < 0 || cells_[size_t(index)].row != row || cells_[size_t(index)].column != column)
        return nullptr;
    // Points into cells_, so it is valid only until setCellText adds a cell, which may move the
    // vector's storage.
    return &cells_[size_t(index)];
}

bool ReportTemplate::setCellText(int row, int column, const QString& text)
{
    // Tested first because coveringCell returns -1 both for an empty place and for one outside the
    // grid.
    if (row < 1 || column < 1 || row > rowCount() || column > columnCount())
        return false;
    const int index = coveringCell(row, column);
    if (index < 0) {
        // The default cell spans 1 by 1, since applyLook never touches spans, so adding it to an
        // empty place cannot cause an overlap. A second write to the same place finds this cell
        // and changes its text.
        TemplateCell cell = defaultCell_;
        cell.row = row;
        cell.column = column;
        cell.text = text;
        cells_.push_back(cell);
        return true;
    }
    TemplateCell& cell = cells_[size_t(index)];
    // The place lies inside a span that starts elsewhere: with a cell at 3,1 spanning two columns,
    // writing 3,2 is refused and the cell stays as it was.
    if (cell.row != row || cell.column != column)
        return false;
    cell.text = text;
    return true;
}

QString ReportTemplate::cellText(int row, int column) const
{
    const TemplateCell* cell = cellAt(row, column);
    // Empty both for a cell without text and for a place where no cell starts; use cellAt to tell
    // them apart. The prefix is not included.
    return cell ? cell->text : QString();
}

} // namespace qinghe

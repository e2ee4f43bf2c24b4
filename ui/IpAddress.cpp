// SPDX-License-Identifier: MIT
#include "IpAddress.h"

#include <QAction>
#include <QClipboard>
#include <QCloseEvent>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImageReader>
#include <QKeyEvent>
#include <QMoveEvent>
#include <QResizeEvent>
#include <QScreen>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Accessibility.h"
#include "Application.h"
#include "BlockTable.h"
#include "Error.h"
#include "FirstLineOnly.h"
#include "OneSize.h"
#include "Rules.h"
#include "TitleBar.h"
#include "WindowLayout.h"
#include "ui_IpAddress.h"

namespace ipblocks::ui {

namespace {

constexpr QSize kClientSize(layout::kClientSize.width, layout::kClientSize.height);
constexpr int kGlyphSize = layout::kGlyphSize;

QString FromBytes(std::string_view bytes) {
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

QRect Place(const layout::Rect& rect) {
    return {rect.left, rect.top, rect.width, rect.height};
}

// The families of `wanted` that are installed, in order; all of them when
// none is. Each missing family would cost Qt a fontconfig fallback search
// before the first paint, some milliseconds apiece.
QStringList Installed(const QStringList& wanted) {
    const QStringList installed = QFontDatabase::families();
    QStringList found;
    for (const QString& family : wanted) {
        if (installed.contains(family, Qt::CaseInsensitive)) found << family;
    }
    return found.isEmpty() ? wanted : found;
}

template <std::size_t N>
QStringList Families(const std::array<std::string_view, N>& families) {
    QStringList list;
    for (std::string_view family : families) list << FromBytes(family);
    return list;
}

QFont WindowFont() {
    QFont font;
    font.setFamilies(Installed(Families(layout::kWindowFonts)));
    font.setPixelSize(layout::kWindowFontPixels);
    return font;
}

QFont LinkFont() {
    QFont font;
    font.setFamilies(Installed(Families(layout::kLinkFonts)));
    font.setPixelSize(layout::kLinkFontPixels);
    font.setUnderline(true);
    return font;
}

// A picture of a known format. Left to guess, Qt loads every image format
// plugin first, milliseconds before the first paint.
QPixmap Picture(const QString& path, const char* format) {
    QImageReader reader(path, format);
    reader.setAutoDetectImageFormat(false);
    return QPixmap::fromImage(reader.read());
}

// The OK glyph: a strip of the normal and the disabled image, olive showing
// through as transparent. The twice-as-large strip serves HiDPI screens.
QIcon OkGlyph() {
    QIcon icon;
    const QIcon::Mode modes[] = {QIcon::Normal, QIcon::Disabled};
    for (const auto& [file, scale] :
         {std::pair{":/ipblocks/ok-glyph.xpm", 1}, {":/ipblocks/ok-glyph@2x.xpm", 2}}) {
        const QPixmap strip = Picture(QString::fromLatin1(file), "XPM");
        const int size = kGlyphSize * scale;
        for (int i = 0; i < 2; ++i) {
            QPixmap image = strip.copy(i * size, 0, size, size);
            constexpr layout::Rgb olive = layout::kGlyphTransparent;
            image.setMask(image.createMaskFromColor(QColor(olive.red, olive.green, olive.blue),
                                                    Qt::MaskInColor));
            icon.addPixmap(image, modes[i]);
        }
    }
    return icon;
}

// MAINICON, with renderings beside it for task bars at other sizes and
// scales. The launcher's larger icons come from the icon theme.
QIcon WindowIcon() {
    QIcon icon(Picture(QStringLiteral(":/ipblocks/mainicon.xpm"), "XPM"));
    for (int size : {16, 32, 64, 128}) {
        icon.addPixmap(
            Picture(QStringLiteral(":/ipblocks/icons/%1x%1/ipblocks.png").arg(size), "PNG"));
    }
    return icon;
}

// A row's cells as they stand, edits included.
frontend::TableRow CellsOf(const QTreeWidgetItem* item, int columns) {
    frontend::TableRow cells;
    for (int column = 0; column < columns; ++column)
        cells.push_back(item->text(column).toStdString());
    return cells;
}

std::vector<frontend::TableRow> RowsOf(const QTreeWidget* list) {
    std::vector<frontend::TableRow> rows;
    for (int row = 0; row < list->topLevelItemCount(); ++row)
        rows.push_back(CellsOf(list->topLevelItem(row), list->columnCount()));
    return rows;
}

// The selected row's cells and index, if one is selected.
std::optional<std::pair<frontend::TableRow, std::size_t>> SelectedRow(const QTreeWidget* list) {
    const QList<QTreeWidgetItem*> selected = list->selectedItems();
    if (selected.isEmpty()) return std::nullopt;
    const int row = list->indexOfTopLevelItem(selected.first());
    if (row < 0) return std::nullopt;
    return std::pair{CellsOf(selected.first(), list->columnCount()), static_cast<std::size_t>(row)};
}

}  // namespace

TfmIpaddress::TfmIpaddress(QWidget* parent) : TfmIpaddress(DefaultMakerHost(), parent) {}

TfmIpaddress::TfmIpaddress(const QString& makerHost, QWidget* parent)
    : QWidget(parent), ui(std::make_unique<Ui::TfmIpaddress>()), makerHost_(makerHost) {
    InstallAccessibility();
    ui->setupUi(this);
    ApplyLayout();
    ApplyLayoutSettings();
    platform::ConnectHandler(ui->BitBtn1, &QPushButton::clicked, this, &TfmIpaddress::BitBtn1Click);
    FormCreate();
}

TfmIpaddress::~TfmIpaddress() = default;

QString TfmIpaddress::DefaultMakerHost() {
    return QStringLiteral(IPBLOCKS_MAKER_HOST);
}

// The places and texts both windows share: the form holds the controls
// alone.
void TfmIpaddress::ApplyLayout() {
    setWindowTitle(FromBytes(layout::kCaption));
    ui->Label1->setText(FromBytes(layout::kLabelText));
    ui->BitBtn1->setText(FromBytes(layout::kOkText));
    const std::pair<QWidget*, layout::Rect> places[] = {
        {ui->Label1, layout::kLabel1},       {ui->Bevel1, layout::kBevel1},
        {ui->UrlLabel1, layout::kUrlLabel1}, {ui->IpaddressEdit, layout::kIpaddressEdit},
        {ui->BitBtn1, layout::kBitBtn1},     {ui->ListView, layout::kListView},
        {ui->Panel1, layout::kPanel1},       {ui->WebBrowser, layout::kWebBrowser},
    };
    for (const auto& [control, place] : places) control->setGeometry(Place(place));
    for (QWidget* control :
         {static_cast<QWidget*>(ui->Label1), static_cast<QWidget*>(ui->UrlLabel1),
          static_cast<QWidget*>(ui->IpaddressEdit), static_cast<QWidget*>(ui->BitBtn1)}) {
        fixedPlaces_.append({control, control->pos()});
    }
    QStringList titles;
    for (const layout::Column& column : layout::kColumns) titles << FromBytes(column.title);
    ui->ListView->setHeaderLabels(titles);
}

// What the stored layout cannot say: sizes fixed to the pixel, fonts with
// their fallbacks, the glyph, and the maker's host.
void TfmIpaddress::ApplyLayoutSettings() {
    // On Wayland the window draws its own title bar (see TitleBar), and
    // says so: a frameless window asks for no decoration, where KWin would
    // otherwise add its own bar above ours. The button hints go with it, as
    // Qt drops "frameless" from a customized window that has buttons. The
    // compositor hears of one size, so that it offers no maximize or resize;
    // one that maximizes or tiles the window all the same (Weston ends a
    // client whose window then keeps its size) makes it grow (never
    // shrink), and its controls follow their alignments.
    if (QGuiApplication::platformName() == QLatin1String("wayland")) {
        setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
        titleBar_ = new TitleBar(this);
        const QSize size = kClientSize + QSize(0, TitleBar::kHeight);
        setMinimumSize(size);
        resize(size);
        platform::AskForOneSize(this);
    } else {
        setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                       Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                       Qt::WindowCloseButtonHint);
        setFixedSize(kClientSize);
    }
    setFont(WindowFont());
    setWindowIcon(WindowIcon());
    CentreOnScreen();

    ui->Bevel1->setAttribute(Qt::WA_TransparentForMouseEvents);
    ui->Bevel1->lower();

    ui->UrlLabel1->setFont(LinkFont());
    ui->UrlLabel1->setText(makerHost_);
    ui->UrlLabel1->SetURL(makerHost_);
    ui->UrlLabel1->adjustSize();

    ui->BitBtn1->setIcon(OkGlyph());
    ui->BitBtn1->setIconSize(QSize(kGlyphSize, kGlyphSize));

    new FirstLineOnly(ui->IpaddressEdit);
    for (int column = 0; column < static_cast<int>(layout::kColumns.size()); ++column) {
        ui->ListView->setColumnWidth(column,
                                     layout::kColumns[static_cast<std::size_t>(column)].width);
    }
    AddCopyActions();

    ui->ListView->setAccessibleName(QStringLiteral("Address blocks"));
    ui->WebBrowser->setAccessibleName(QStringLiteral("Banner"));
    // The link, which the stored layout gives no place in the tab order,
    // comes last.
    const QWidgetList tabOrder = {ui->IpaddressEdit, ui->BitBtn1, ui->ListView, ui->WebBrowser,
                                  ui->UrlLabel1};
    for (qsizetype i = 1; i < tabOrder.size(); ++i) setTabOrder(tabOrder[i - 1], tabOrder[i]);
    ui->IpaddressEdit->setFocus();
}

void TfmIpaddress::AddCopyActions() {
    auto* copy = new QAction(FromBytes(layout::kCopyText), ui->ListView);
    copy->setObjectName(QStringLiteral("CopyAction"));
    copy->setShortcut(QKeySequence::Copy);
    copy->setShortcutContext(Qt::WidgetShortcut);
    copy->setEnabled(false);
    connect(copy, &QAction::triggered, this, &TfmIpaddress::CopySelectedRow);
    connect(ui->ListView, &QTreeWidget::itemSelectionChanged, copy,
            [this, copy] { copy->setEnabled(!ui->ListView->selectedItems().isEmpty()); });

    auto* copyAll = new QAction(FromBytes(layout::kCopyAllText), ui->ListView);
    copyAll->setObjectName(QStringLiteral("CopyAllAction"));
    connect(copyAll, &QAction::triggered, this, &TfmIpaddress::CopyAllRows);

    auto* copyCidr = new QAction(FromBytes(layout::kCopyCidrText), ui->ListView);
    copyCidr->setObjectName(QStringLiteral("CopyCidrAction"));
    copyCidr->setEnabled(false);
    connect(copyCidr, &QAction::triggered, this, &TfmIpaddress::CopySelectedRowAsCidr);
    auto* copyAllCidr = new QAction(FromBytes(layout::kCopyAllCidrText), ui->ListView);
    copyAllCidr->setObjectName(QStringLiteral("CopyAllCidrAction"));
    copyAllCidr->setEnabled(false);
    connect(copyAllCidr, &QAction::triggered, this, &TfmIpaddress::CopyAllRowsAsCidr);
    // Only rows that are real address blocks have CIDR text.
    const auto update = [this, copyCidr, copyAllCidr] {
        const auto selected = SelectedRow(ui->ListView);
        copyCidr->setEnabled(selected && frontend::RowAsCidr(selected->first, selected->second));
        copyAllCidr->setEnabled(frontend::AllRowsAsCidr(RowsOf(ui->ListView)).has_value());
    };
    connect(ui->ListView, &QTreeWidget::itemSelectionChanged, copyCidr, update);
    connect(ui->ListView->model(), &QAbstractItemModel::rowsInserted, copyAllCidr, update);
    connect(ui->ListView, &QTreeWidget::itemChanged, copyAllCidr, update);

    ui->ListView->addActions({copy, copyAll, copyCidr, copyAllCidr});
    ui->ListView->setContextMenuPolicy(Qt::ActionsContextMenu);
}

void TfmIpaddress::CopySelectedRowAsCidr() {
    const auto selected = SelectedRow(ui->ListView);
    if (!selected) return;
    if (const auto text = frontend::RowAsCidr(selected->first, selected->second))
        QGuiApplication::clipboard()->setText(FromBytes(*text));
}

void TfmIpaddress::CopyAllRowsAsCidr() {
    if (const auto text = frontend::AllRowsAsCidr(RowsOf(ui->ListView)))
        QGuiApplication::clipboard()->setText(FromBytes(*text));
}

void TfmIpaddress::CopySelectedRow() {
    const auto selected = SelectedRow(ui->ListView);
    if (!selected) return;
    QGuiApplication::clipboard()->setText(FromBytes(frontend::TabSeparated(selected->first)));
}

void TfmIpaddress::CopyAllRows() {
    const int columns = ui->ListView->columnCount();
    QGuiApplication::clipboard()->setText(FromBytes(frontend::AllRowsTabSeparated(
        CellsOf(ui->ListView->headerItem(), columns), RowsOf(ui->ListView))));
}

void TfmIpaddress::FormCreate() {
    ui->WebBrowser->Navigate(FromBytes(layout::BannerAddress(makerHost_.toStdString())));
}

void TfmIpaddress::BitBtn1Click() {
    const QByteArray text = ui->IpaddressEdit->text().toUtf8();
    const BlockTable table =
        BuildBlockTable(std::string_view(text.constData(), static_cast<std::size_t>(text.size())));
    if (const auto* error = std::get_if<ConversionError>(&table)) {
        // Leaves the handler for Application::Dispatch, which ConnectHandler
        // (in the constructor) wraps around it: it shows the error box, and
        // the rows stay as they were.
        throw platform::Error(FromBytes(error->Message()));
    }
    const auto* rows = std::get_if<BlockRows>(&table);
    if (!rows) return;

    QList<QTreeWidgetItem*> items;
    std::size_t i = 0;
    for (const BlockRow& row : *rows) {
        QStringList cells;
        for (std::string_view cell : frontend::CellsOf(row)) cells << FromBytes(cell);
        auto* item = new QTreeWidgetItem(cells);
        item->setFlags(item->flags() | Qt::ItemIsEditable);
        const QString tip = FromBytes(
            frontend::RowTip(frontend::RowCidrText(CellsOf(item, item->columnCount()), i), i));
        for (int column = 0; column < item->columnCount(); ++column) item->setToolTip(column, tip);
        items.append(item);
        ++i;
    }
    ui->ListView->clear();
    ui->ListView->addTopLevelItems(items);
    AnnounceRows(*rows);
}

// A screen reader hears what arrived: the list's first row becomes current
// and is read as focused while the keyboard stays in the field, and the
// field's description, read when it next has the focus, sums the blocks up.
void TfmIpaddress::AnnounceRows(const BlockRows& rows) {
    ui->ListView->AnnounceRow(0);
    const BlockRow first = rows[0];
    const BlockRow last = rows[BlockRows::kCount - 1];
    ui->IpaddressEdit->setAccessibleDescription(
        QStringLiteral("Nine blocks, from %1 alone to %2 to %3.")
            .arg(FromBytes(first.StartIp), FromBytes(last.StartIp), FromBytes(last.EndIp)));
}

void TfmIpaddress::FormClose(CloseAction& action) {
    action = CloseAction::Free;
}

// The bevel is aligned to the top and the panel to the bottom, both full
// width, the list fills what is between them and the browser fills the
// panel; the other controls keep their places. At the window's own size
// that is the stored layout exactly.
void TfmIpaddress::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The client area: below the window's own title bar, where it has one.
    const int top = titleBar_ ? TitleBar::kHeight : 0;
    const int w = width(), h = height();
    if (titleBar_) titleBar_->setGeometry(0, 0, w, top);
    for (const auto& [control, place] : std::as_const(fixedPlaces_))
        control->move(place + QPoint(0, top));
    ui->Bevel1->setGeometry(0, top, w, layout::kBevel1.height);
    ui->Panel1->setGeometry(0, h - layout::kPanel1.height, w, layout::kPanel1.height);
    ui->WebBrowser->setGeometry(layout::kPanelBevel, layout::kPanelBevel,
                                w - 2 * layout::kPanelBevel,
                                layout::kPanel1.height - 2 * layout::kPanelBevel);
    ui->ListView->setGeometry(0, top + layout::kBevel1.height, w,
                              h - top - layout::kBevel1.height - layout::kPanel1.height);
}

// The window is centred by its frame, whose size the window manager tells only
// once it has framed the shown window: centred by its client area until then,
// and again as soon as the frame is known. A Wayland compositor places
// windows itself.
void TfmIpaddress::CentreOnScreen() {
    if (QGuiApplication::platformName() == QLatin1String("wayland")) return;
    const QScreen* screen = this->screen();
    if (!screen) return;
    const QRect frame(QPoint(0, 0), frameGeometry().size());
    move(screen->geometry().center() - frame.center());
}

void TfmIpaddress::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    // Framing moves the window: then the frame's size is known.
    if (centredByFrame_ || !isVisible() || frameGeometry().size() == size()) return;
    centredByFrame_ = true;
    CentreOnScreen();
}

void TfmIpaddress::keyPressEvent(QKeyEvent* event) {
    // The OK button is the window's default button: Enter presses it from any
    // control that does not use Enter itself.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        ui->BitBtn1->isEnabled()) {
        ui->BitBtn1->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TfmIpaddress::closeEvent(QCloseEvent* event) {
    CloseAction action = CloseAction::Hide;
    FormClose(action);
    if (action == CloseAction::Free) setAttribute(Qt::WA_DeleteOnClose);
    event->accept();
}

}  // namespace ipblocks::ui

/*
 * Shows a Document one page at a time in a modal dialog with a toolbar, and hands the same pages
 * to printDocument, to printer setup or to writePdf. The dialog owns the document; PreviewPage
 * keeps a reference to it and paints the current page at the resolution the dialog computes.
 * updateView is the single place that recomputes the zoom, the page label, the enabled actions and
 * the view's size. It runs after every change of page or zoom and after each resize of the scroll
 * area. The chosen zoom and the output check live in function-local statics shared by all
 * previews.
 */
#include "platform/report/reportpreview.h"

#include "platform/report/pagerenderer.h"
#include "platform/report/pdfwriter.h"
#include "platform/report/printersystem.h"
#include "platform/report/printjob.h"
#include "platform/widgets/userprompts.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <utility>

namespace report {

// One page painted at the preview's zoom, on a grey desk.
class PreviewPage : public QWidget {
public:
    PreviewPage(const Document& document, QWidget* parent)
        : QWidget(parent), m_document(document) {}

    // Paper size in pixels from millimetres: A4's 210 mm at 96 dpi gives about 794 px, and the
    // widget adds kDesk on each side.
    void show(int page, double dotsPerInch) {
        m_page = page;
        m_dpi = dotsPerInch;
        const QSizeF paper = m_document.paperMm / 25.4 * dotsPerInch;
        setFixedSize(paper.toSize() + QSize(2 * kDesk, 2 * kDesk));
        update();
    }

    static constexpr int kDesk = 12;
    static inline const QColor kDeskColor{0x80, 0x80, 0x80};

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), kDeskColor);
        // The paper sits kDesk inside the widget, and a darker rectangle offset by 3 px behind it
        // forms its shadow.
        const QRect paper = rect().adjusted(kDesk, kDesk, -kDesk, -kDesk);
        p.fillRect(paper.translated(3, 3), QColor(0x50, 0x50, 0x50));
        p.fillRect(paper, Qt::white);
        // Translated and clipped, so paintPage draws from the paper's corner and cannot spill onto
        // the desk.
        p.translate(paper.topLeft());
        p.setClipRect(QRect(QPoint(0, 0), paper.size()));
        paintPage(p, m_document, m_page, m_dpi);
    }

private:
    // Refers to the dialog's own document, whose child widget this page is.
    const Document& m_document;
    int m_page = 0;
    double m_dpi = 96;
};

namespace {

// Bounds for every zoom, whether fitted or chosen; each zoom step multiplies or divides the factor
// by 1.25.
constexpr double kMinFactor = 0.1;
constexpr double kMaxFactor = 8.0;
constexpr double kZoomStep = 1.25;

struct ChosenZoom {
    ReportPreview::Zoom mode = ReportPreview::Zoom::PageWidth;
    double factor = 1.0;
};

// Lives across previews, so the next preview opens with the zoom chosen last.
ChosenZoom& chosenZoom() {
    static ChosenZoom zoom;
    return zoom;
}

// Empty until a check is installed; an empty check refuses no preview.
PreviewOutputCheck& outputCheck() {
    static PreviewOutputCheck check;
    return check;
}

} // namespace

ReportPreview::ReportPreview(Document document, const PrintSettings& settings, QWidget* parent)
    : QDialog(parent), m_document(std::move(document)), m_settings(settings) {
    setWindowTitle(QStringLiteral("Druckvorschau - %1").arg(m_document.title));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_toolBar = new QToolBar(this);
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    layout->addWidget(m_toolBar);
    m_scroll = new QScrollArea(this);
    m_scroll->setAlignment(Qt::AlignCenter);
    QPalette desk = m_scroll->palette();
    desk.setColor(QPalette::Window, PreviewPage::kDeskColor);
    m_scroll->setPalette(desk);
    m_scroll->setBackgroundRole(QPalette::Window);
    m_view = new PreviewPage(m_document, m_scroll);
    m_scroll->setWidget(m_view);
    layout->addWidget(m_scroll, 1);
    // The zoom follows the view's own size, which it gets only once shown.
    m_scroll->installEventFilter(this);
    m_zoom = chosenZoom().mode;
    m_factor = chosenZoom().factor;

    QStyle* st = style();
    // Each action is stored at its enum index, and the vector grows as needed, so action(which)
    // finds it whatever order the actions were added in. Only actions given an icon show as
    // icon-only buttons. The tooltip adds the shortcut in the platform's notation.
    auto add = [&](Action which, const QString& text, const QKeySequence& key,
                   std::function<void()> run, QStyle::StandardPixmap icon = QStyle::SP_CustomBase) {
        auto* a = new QAction(text, this);
        if (!key.isEmpty())
            a->setShortcut(key);
        a->setToolTip(key.isEmpty() ? text
                                    : text + QStringLiteral(" (") +
                                          key.toString(QKeySequence::NativeText) + u')');
        connect(a, &QAction::triggered, this, std::move(run));
        m_toolBar->addAction(a);
        if (icon != QStyle::SP_CustomBase) {
            a->setIcon(st->standardIcon(icon));
            if (auto* button = qobject_cast<QToolButton*>(m_toolBar->widgetForAction(a)))
                button->setToolButtonStyle(Qt::ToolButtonIconOnly);
        }
        if (size_t(which) >= m_actions.size())
            m_actions.resize(size_t(which) + 1);
        m_actions[size_t(which)] = a;
    };
    add(
        Action::First, QStringLiteral("Erste Seite"), Qt::Key_Home, [this] { setPage(0); },
        QStyle::SP_MediaSkipBackward);
    add(
        Action::Previous, QStringLiteral("Vorherige Seite"), Qt::Key_PageUp,
        [this] { setPage(m_page - 1); }, QStyle::SP_MediaSeekBackward);
    // The label is added between Previous and Next, so it stands between them in the toolbar.
    m_pageLabel = new QLabel(this);
    m_pageLabel->setContentsMargins(8, 0, 8, 0);
    m_toolBar->addWidget(m_pageLabel);
    add(
        Action::Next, QStringLiteral("Nächste Seite"), Qt::Key_PageDown,
        [this] { setPage(m_page + 1); }, QStyle::SP_MediaSeekForward);
    add(
        Action::Last, QStringLiteral("Letzte Seite"), Qt::Key_End,
        [this] { setPage(pageCount() - 1); }, QStyle::SP_MediaSkipForward);
    m_toolBar->addSeparator();
    add(Action::WholePage, QStringLiteral("Ganze Seite"), {},
        [this] { setZoomMode(Zoom::WholePage); });
    add(Action::PageWidth, QStringLiteral("Seitenbreite"), {},
        [this] { setZoomMode(Zoom::PageWidth); });
    add(Action::Actual, QStringLiteral("100 %"), {}, [this] { setZoomFactor(1.0); });
    add(Action::ZoomIn, QStringLiteral("Vergrößern"), QKeySequence::ZoomIn,
        [this] { setZoomFactor(zoomFactor() * kZoomStep); });
    add(Action::ZoomOut, QStringLiteral("Verkleinern"), QKeySequence::ZoomOut,
        [this] { setZoomFactor(zoomFactor() / kZoomStep); });
    m_toolBar->addSeparator();
    add(Action::Print, QStringLiteral("Drucken"), QKeySequence::Print, [this] { printPages(); });
    add(Action::Setup, QStringLiteral("Drucker einrichten"), {}, [this] { setupPrinter(); });
    add(Action::SavePdf, QStringLiteral("Als PDF speichern"), {}, [this] { chooseAndSavePdf(); });
    m_toolBar->addSeparator();
    add(Action::Close, QStringLiteral("Schließen"), {}, [this] { accept(); });

    // Printing and the PDF are output: greyed, saying why, for a user who may
    // only look.
    if (outputCheck())
        m_refusal = outputCheck()(parent ? parent : QApplication::activeWindow());
    // Only a non-empty refusal disables the three output actions. updateView checks the refusal
    // again for Print, so Print stays off after every update.
    for (Action which : {Action::Print, Action::Setup, Action::SavePdf}) {
        if (m_refusal.isEmpty())
            continue;
        action(which)->setEnabled(false);
        action(which)->setToolTip(m_refusal);
    }

    // Without a parent the dialog's own screen is used. The size is 85 % by 90 % of the usable
    // area, for example 1632 × 972 on 1920 × 1080.
    if (const QScreen* screen = parent ? parent->screen() : QWidget::screen()) {
        const QRect available = screen->availableGeometry();
        resize(available.width() * 85 / 100, available.height() * 90 / 100);
    }
    // Runs before the dialog is shown, while the viewport size is not yet final; the first resize
    // event corrects the zoom.
    updateView();
}

ReportPreview::~ReportPreview() = default;

QAction* ReportPreview::action(Action which) const {
    return m_actions.at(size_t(which));
}

QString ReportPreview::pageLabelText() const {
    // With no pages the label reads "Seite 0 von 0".
    return QStringLiteral("Seite %1 von %2").arg(pageCount() ? m_page + 1 : 0).arg(pageCount());
}

void ReportPreview::setPage(int index) {
    // Clamped to the last page. The upper bound is kept at 0 or above for an empty document, so
    // that clamp always gets a valid range.
    m_page = std::clamp(index, 0, std::max(0, pageCount() - 1));
    updateView();
}

double ReportPreview::zoomFactor() const {
    // The paper's width and height in screen pixels at factor 1.
    const QSizeF paper = m_document.paperMm / 25.4 * logicalDpiX();
    // The room without scroll bars, so that a scroll bar coming or going
    // does not change the zoom again.
    const QSize room =
        m_scroll->maximumViewportSize() - QSize(2 * PreviewPage::kDesk, 2 * PreviewPage::kDesk);
    // PageWidth subtracts the scroll bar's width, because a page fitted to the width is usually
    // taller than the view. With a viewport 1024 wide, the room is 1000; with a 17 px scroll bar
    // and A4 at 794 px this gives (1000 − 17) / 794 ≈ 1.24.
    const double scrollBar = m_scroll->verticalScrollBar()->sizeHint().width();
    switch (m_zoom) {
    case Zoom::WholePage:
        // The smaller of the two ratios, so that both the width and the height fit.
        return std::clamp(std::min(room.width() / paper.width(), room.height() / paper.height()),
                          kMinFactor, kMaxFactor);
    case Zoom::PageWidth:
        return std::clamp((room.width() - scrollBar) / paper.width(), kMinFactor, kMaxFactor);
    case Zoom::Factor:
        break;
    }
    // In Factor mode the stored factor is returned; setZoomFactor has already clamped it.
    return m_factor;
}

void ReportPreview::setZoomMode(Zoom mode) {
    m_zoom = mode;
    // Only the mode is remembered; the factor of an earlier Factor choice stays stored.
    chosenZoom().mode = mode;
    updateView();
}

void ReportPreview::setZoomFactor(double factor) {
    m_factor = std::clamp(factor, kMinFactor, kMaxFactor);
    m_zoom = Zoom::Factor;
    // Zooming in from a fitted mode starts from the computed factor, because the toolbar lambdas
    // pass zoomFactor() × 1.25.
    chosenZoom() = {m_zoom, m_factor};
    updateView();
}

void ReportPreview::forgetZoom() {
    chosenZoom() = {};
}

void ReportPreview::updateView() {
    m_pageLabel->setText(pageLabelText());
    const bool any = pageCount() > 0;
    action(Action::First)->setEnabled(any && m_page > 0);
    action(Action::Previous)->setEnabled(any && m_page > 0);
    // With no pages, pageCount() − 1 is −1, so Next and Last are off.
    action(Action::Next)->setEnabled(m_page < pageCount() - 1);
    action(Action::Last)->setEnabled(m_page < pageCount() - 1);
    action(Action::Print)->setEnabled(any && m_refusal.isEmpty());
    // ZoomIn and ZoomOut grey out once the clamped factor reaches its bound.
    action(Action::ZoomIn)->setEnabled(zoomFactor() < kMaxFactor);
    action(Action::ZoomOut)->setEnabled(zoomFactor() > kMinFactor);
    // The page is drawn at factor × screen dpi, so factor 1.0 shows the paper at its real size.
    m_view->show(m_page, zoomFactor() * logicalDpiX());
}

bool ReportPreview::eventFilter(QObject* watched, QEvent* event) {
    // The event is passed on afterwards, so the scroll area still handles its own resize.
    if (watched == m_scroll && event->type() == QEvent::Resize)
        updateView();
    return QDialog::eventFilter(watched, event);
}

void ReportPreview::printPages() {
    // The refusal is checked again because these methods are public and can be called even when
    // their actions are disabled.
    if (m_refusal.isEmpty())
        widgets::guarded(this, [this] { printDocument(m_document, m_settings, this); });
}

void ReportPreview::setupPrinter() {
    if (m_refusal.isEmpty())
        widgets::guarded(this, [this] { printerSystem().setupPrinter(this, m_settings); });
}

void ReportPreview::savePdf(const QString& fileName) {
    if (m_refusal.isEmpty())
        widgets::guarded(this, [&] { writePdf(m_document, fileName); });
}

void ReportPreview::chooseAndSavePdf() {
    if (!m_refusal.isEmpty())
        return;
    const QString fileName = choosePdfFile(this, m_document.title);
    // An empty name means the user cancelled the choice, and nothing is saved.
    if (!fileName.isEmpty())
        savePdf(fileName);
}

PreviewOutputCheck setPreviewOutputCheck(PreviewOutputCheck check) {
    // Returns the previous check, so a caller can put it back.
    return std::exchange(outputCheck(), std::move(check));
}

void showPreview(Document document, PrintSettings& settings, QWidget* parent) {
    ReportPreview preview(std::move(document), settings, parent);
    preview.exec();
    // Copied back after closing, so changes made through printer setup stay even when nothing was
    // printed.
    settings = preview.printSettings();
}

} // namespace report

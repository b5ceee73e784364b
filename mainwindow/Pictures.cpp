/*
 * Maps bitmap numbers to compiled-in SVG drawings and renders each at a fixed size into a pixmap.
 * LoadPicture searches the table for the number and renders the matching drawing. LoadAppIcon
 * renders one drawing at three sizes into a single icon. Each render registers the resource set
 * first, then draws onto a transparent pixmap, and gives a null pixmap when the drawing cannot be
 * read.
 */
#include "Pictures.h"

#include "Commands.h"

#include <QPainter>
#include <QSvgRenderer>

#include <array>

// Registers the compiled-in pictures (needed once, as they live in a static library).
static void InitPictures() {
    Q_INIT_RESOURCE(images);
}

namespace {

struct PictureDef {
    unsigned id;
    const char* path;
    int width;
    int height;
};

// Two sizes can share one drawing: IDB_LOGO_MAIN and IDB_LOGO_ABOUT both use logo_main.svg, at
// 360x150 and at 240x100, because the renderer fills whatever pixmap it paints on.
constexpr std::array kPictures{
    PictureDef{IDB_LED_GREEN, ":/pictures/led_green.svg", 26, 17},
    PictureDef{IDB_LED_RED, ":/pictures/led_red.svg", 26, 17},
    PictureDef{IDB_TOOL_CONNECT, ":/pictures/tool_connect.svg", 45, 33},
    PictureDef{IDB_TOOL_DISCONNECT, ":/pictures/tool_disconnect.svg", 45, 33},
    PictureDef{IDB_TOOL_INITIALISATION, ":/pictures/tool_initialisation.svg", 45, 33},
    PictureDef{IDB_TOOL_ERROR_LOG, ":/pictures/tool_error_log.svg", 45, 33},
    PictureDef{IDB_TOOL_CURRENT_VALUES, ":/pictures/tool_current_values.svg", 45, 33},
    PictureDef{IDB_TOOL_SET_OUTPUTS, ":/pictures/tool_set_outputs.svg", 45, 33},
    PictureDef{IDB_LOGO_MAIN, ":/pictures/logo_main.svg", 360, 150},
    PictureDef{IDB_LOGO_MAIN_CLASSIC, ":/pictures/logo_main_classic.svg", 360, 150},
    PictureDef{IDB_LOGO_ABOUT, ":/pictures/logo_main.svg", 240, 100},
    PictureDef{IDB_LOGO_ABOUT_CLASSIC, ":/pictures/logo_main_classic.svg", 240, 100},
};

constexpr const char* kAppIconPath = ":/pictures/app_icon.svg";
constexpr std::array kAppIconSizes{16, 32, 48};

// The fill is needed because a new QPixmap holds undefined contents, and the parts the drawing
// leaves open must stay see-through.
QPixmap Render(const char* path, QSize size) {
    InitPictures();
    QSvgRenderer renderer{QString::fromLatin1(path)};
    if (!renderer.isValid())
        return {};
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    renderer.render(&painter);
    return pixmap;
}

} // namespace

// A plain linear search; if an id were listed twice, the first entry would win.
QPixmap LoadPicture(unsigned id) {
    for (const PictureDef& picture : kPictures) {
        if (picture.id == id)
            return Render(picture.path, {picture.width, picture.height});
    }
    return {};
}

// The icon holds 16, 32 and 48 pixel renders, so Qt can pick the nearest size for each place it
// shows the icon.
QIcon LoadAppIcon() {
    QIcon icon;
    for (int size : kAppIconSizes)
        icon.addPixmap(Render(kAppIconPath, {size, size}));
    return icon;
}

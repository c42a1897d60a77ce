#pragma once

#include <QPainter>
#include <QPixmap>
#include <QString>
#include <QWidget>

class WinCompanySettings;

// The named pictures of the company settings window, drawn in code: the page
// list's row icons and selection strips and the welcome banner.
namespace CompanySettingsPictures {
// The picture of that name at size × size (0: its own size); an unknown
// name gives an empty picture.
QPixmap named(const QString& name, int size);

// The welcome header pictures, IMGCompanyTop and its double-resolution
// twin IMGCompanyTop2x, read from the resources on first use and kept.
const QPixmap& IMGCompanyTop();
const QPixmap& IMGCompanyTop2x();

// Canvas1_Paint: the canvas cleared, then above a scale factor of 1 the
// double-resolution picture scaled into the whole canvas, otherwise the
// normal one at the top-left corner at its own size (also when the factor
// could not be read, NaN).
void paintHeader(QPainter& g, const QSize& canvas, double factor, const QPixmap& normal, const QPixmap& twice);
}  // namespace CompanySettingsPictures

// The welcome page's banner (Canvas1): the double-resolution picture when
// the window's backing scale is above 1.
class CompanySettingsBanner : public QWidget {
public:
    CompanySettingsBanner(WinCompanySettings* window, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    WinCompanySettings* window_;
};

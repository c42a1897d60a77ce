#pragma once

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

#pragma once
// The pictures of the centre pages, drawn by the program: the main window's button pictures of the
// five quick functions (a normal and a hot picture each), the new-account button, the small picture
// beside "定制快捷功能...", the kind-node bitmap of the account tree and the page's background.

#include <QPixmap>
#include <QString>
#include <vector>

// The button pictures: image 2i is quick function i's picture, 2i + 1 its hot picture.
const std::vector<QPixmap> &MainButtonImages();
QPixmap NewAccountPicture();
QPixmap CustomisePicture();
QPixmap KindNodePicture();
QPixmap CentreBackground();

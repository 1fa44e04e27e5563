#pragma once

#include <QList>
#include <QObject>
#include <QPixmap>
#include <QSize>

// A list of pictures of one size, referred to by index.
struct ImageList {
    QSize size;
    QList<QPixmap> images;
};

// Never shown: holds the picture lists that several windows share.
//   treeImages       pictures of tree nodes (closed folder, open folder, leaf)
//   rowHeightImages  20x20 and empty: makes list rows 20 pixels high
//   billStateImages  20x20 bill states (not printed, printed)
class SharedPictures : public QObject {
    Q_OBJECT
public:
    explicit SharedPictures(QObject* parent = nullptr);

    ImageList treeImages;
    ImageList rowHeightImages;
    ImageList billStateImages;
};

extern SharedPictures* TheSharedPictures;

namespace ui {

// Creates the three shared forms of the run (share control, please-wait
// note, progress note) once; later calls do nothing. DestroySharedForms at exit.
void CreateSharedForms();
void DestroySharedForms();

} // namespace ui

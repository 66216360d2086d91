// Prints a digest of what the X server shows in one region of the screen, as another
// client sees it, so that a test can tell whether a blocked program's window was drawn.
//   screen_region X Y WIDTH HEIGHT [FILE.png]  -> "3f9c..."  (and the picture in FILE)

#include <QCryptographicHash>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 5 && argc != 6) {
        std::fprintf(stderr, "usage: screen_region X Y WIDTH HEIGHT [FILE.png]\n");
        return 2;
    }
    QGuiApplication application(argc, argv);
    const QImage image = QGuiApplication::primaryScreen()
                             ->grabWindow(0, std::atoi(argv[1]), std::atoi(argv[2]),
                                          std::atoi(argv[3]), std::atoi(argv[4]))
                             .toImage()
                             .convertToFormat(QImage::Format_RGB32);
    if (image.isNull()) return 1;
    if (argc == 6 && !image.save(QString::fromLocal8Bit(argv[5]))) return 1;
    QCryptographicHash digest(QCryptographicHash::Sha256);
    for (int y = 0; y < image.height(); ++y) {
        digest.addData(QByteArrayView(reinterpret_cast<const char*>(image.constScanLine(y)),
                                      static_cast<qsizetype>(image.width()) * 4));
    }
    std::printf("%s\n", digest.result().toHex().constData());
    return 0;
}

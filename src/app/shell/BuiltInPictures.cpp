#include "shell/BuiltInPictures.h"

#include <QFile>
#include <QLinearGradient>
#include <QPainter>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qinghe {

namespace {

QPixmap banner(QSize size, const QString& title, const QString& subtitle, Qt::Orientation direction)
{
    QPixmap pixmap(size);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient gradient(0, 0, direction == Qt::Horizontal ? size.width() : 0,
                             direction == Qt::Vertical ? size.height() : 0);
    gradient.setColorAt(0, QColor(0x2e, 0x7d, 0x32));
    gradient.setColorAt(1, QColor(0xa5, 0xd6, 0xa7));
    painter.fillRect(pixmap.rect(), gradient);
    // A stylised sprout: two leaves over a stem.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 200));
    const int leaf = std::min(size.width(), size.height()) / 4;
    const QPoint root(direction == Qt::Horizontal ? leaf + 8 : size.width() / 2, size.height() / 2);
    painter.drawEllipse(QRect(root.x() - leaf, root.y() - leaf, leaf, leaf / 2 + 4));
    painter.drawEllipse(QRect(root.x(), root.y() - leaf - 6, leaf, leaf / 2 + 4));
    painter.fillRect(QRect(root.x() - 2, root.y() - leaf / 2, 4, leaf), QColor(255, 255, 255, 200));
    painter.setPen(Qt::white);
    QFont font = painter.font();
    font.setBold(true);
    font.setPixelSize(std::max(12, size.height() / (direction == Qt::Horizontal ? 5 : 14)));
    painter.setFont(font);
    QRect text = pixmap.rect().adjusted(direction == Qt::Horizontal ? 2 * leaf + 16 : 4,
                                        direction == Qt::Horizontal ? 0 : size.height() / 2 + 8, -4, 0);
    painter.drawText(text, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextWordWrap, title + QLatin1Char('\n') + subtitle);
    return pixmap;
}

} // namespace

QPixmap builtInLoginPicture()
{
    return banner({360, 120}, QStringLiteral("青禾家电维修管理系统"), QStringLiteral("维修 · 配件 · 收支"),
                  Qt::Horizontal);
}

QPixmap builtInAboutPicture()
{
    return banner({120, 240}, QStringLiteral("青禾"), QStringLiteral("家电维修"), Qt::Vertical);
}

QPixmap builtInWindowPicture()
{
    return banner({435, 88}, QStringLiteral("青禾家电维修管理系统"), QStringLiteral("今日事，今日毕"), Qt::Horizontal);
}

QPixmap pictureFromFile(const QString& path)
{
    QPixmap pixmap;
    if (path.isEmpty())
        return pixmap;
    // Opened without waiting (a FIFO would block the start), then checked to be a regular file of a
    // picture's size: a device or an endless file never gets read.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return pixmap;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kMaxPictureBytes) {
        ::close(fd);
        return pixmap;
    }
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return pixmap;
    }
    // The file may grow after the check: never more than the cap is read.
    const QByteArray bytes = file.read(kMaxPictureBytes + 1);
    if (bytes.size() <= kMaxPictureBytes)
        pixmap.loadFromData(bytes);
    return pixmap;
}

} // namespace qinghe

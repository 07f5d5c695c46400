// The program's entry. The main window is not part of this build yet: the program says so and ends.
#include <QCoreApplication>
#include <QTextStream>

#include "store/platform/Folders.h"

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream(stdout) << QStringLiteral("岚澄记账本：本版本尚无主窗口，程序结束。资源目录：")
                        << ResourceRoot() << QStringLiteral("，用户目录：") << UserRoot() << Qt::endl;
    return 0;
}

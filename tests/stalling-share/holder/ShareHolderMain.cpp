// vyx-share-holder <folder> answering|held
//
// A test process that holds a share of its own (StallingShare) in <folder>, for the test of what
// is left once such a process is killed. It says "mounted <mount point>" on standard output once
// the share is there (held: once it stopped answering and a thread of this process waits in it,
// as the program's threads wait in a hung share), and waits to be killed.

#include "StallingShare.h"

#include <QFile>
#include <QString>

#include <cstdio>
#include <cstring>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc != 3 || (std::strcmp(argv[2], "answering") != 0 && std::strcmp(argv[2], "held") != 0)) {
        std::fprintf(stderr, "usage: vyx-share-holder <folder> answering|held\n");
        return 2;
    }
    StallingShare share(QFile::decodeName(argv[1]));
    if (!share.ready()) {
        std::fprintf(stderr, "vyx-share-holder: %s\n", qPrintable(share.whyNot()));
        return 1;
    }
    if (std::strcmp(argv[2], "held") == 0) {
        QFile photo(share.backingPath(QStringLiteral("photo.png")));
        if (!photo.open(QIODevice::WriteOnly))
            return 1;
        photo.close();
        share.stopAnswering();
        const QByteArray path = QFile::encodeName(share.filePath(QStringLiteral("photo.png")));
        std::thread([path] {
            struct stat st {};
            ::stat(path.constData(), &st);
        }).detach();
        if (!share.awaitWaitingCalls(1))
            return 1;
    }
    std::printf("mounted %s\n", QFile::encodeName(share.folder()).constData());
    std::fflush(stdout);
    for (;;)
        ::pause();
}

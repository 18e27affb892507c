// dbhalt - 程序停止器
// 参数-g:停止fb数据库服务器 参数-c:停止fb服务管理器;停止其他程序参数是文件名
//
// Stops every running program whose executable has the given file name (or full path),
// compared without regard to case. "-g" stops the Firebird guardian and then the server,
// "-c" the Firebird service manager. One argument is read; further ones are ignored.
// Nothing is printed and the exit code is always 0.
#include "ProcessStopper.h"

int main(int argc, char** argv)
{
    try {
        if (argc >= 2)
            for (const auto& names : dbhalt::nameSetsFor(argv[1]))
                dbhalt::stopAll(names);
    } catch (...) {
        // Silent by design: a failure leaves the remaining processes running.
    }
    return 0;
}

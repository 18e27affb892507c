#include "client/framework/ListPrinting.h"

#include "common/Msg.h"

namespace ListPrinting {
namespace {
Handler& handler() {
    static Handler h;
    return h;
}
}  // namespace

void setHandler(Handler h) {
    handler() = std::move(h);
}

bool isAvailable() {
    return static_cast<bool>(handler());
}

void run(const ListPrintJob& job, QWidget* parent) {
    if (!handler()) {
        Msg::info(QStringLiteral("对不起,报表功能暂不可用!"));
        return;
    }
    handler()(job, parent);
}
}  // namespace ListPrinting

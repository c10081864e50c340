// placeholder: replaced by the real command runner
#include "platform/platform.h"
namespace platform {
StartResult runInterpreter(const CommandText&, const InsertedValues*) { return StartResult::Failed; }
}

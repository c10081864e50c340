#include "driver/defaults_listing.h"

#include "compile/compiler_run.h"
#include "compile/expand.h"
#include "core/messages.h"
#include "core/run_state.h"
#include "platform/platform.h"

namespace {

void showRow(const ExtensionEntry& entry) {
    CommandText commandLine;
    commandLine.assign(entry.commandLine);
    bool cut = !runState.sourceFile.empty() && expandTemplate(commandLine);

    writeOut("   ");
    for (int pad = entry.extension.size(); pad < 3; ++pad) writeOut(" ");
    writeOut(entry.extension);
    writeOut("      ");
    writeOut(commandLine);
    writeLineEnd();
    // What is shown cut short is not what a compile would run: it runs nothing.
    if (cut) reportCommandTooLong(MessageKind::Warning);

    if (entry.uniqueString.empty()) return;
    writeOut("            Unique string: \"");
    writeOut(entry.uniqueString);
    writeOut("\"   ");
    if (!entry.leadInString.empty()) {
        writeOut("Lead-in string: \"");
        writeOut(entry.leadInString);
        writeOut("\"");
    }
    writeLineEnd();
}

// One line: the macro's name, ":  " and the template, a continued first line
// joined to its second without the "&"; then an empty line.
void showMacro(const char* name, const MacroTemplate& macro) {
    writeOut(name);
    writeOut(":  ");
    if (macro.secondLine.empty()) {
        writeOut(macro.firstLine);
    } else {
        writeOut(macro.firstLine.data(), macro.firstLine.size() - 1);
        writeOut(macro.secondLine);
    }
    writeLineEnd();
    writeLineEnd();
}

}  // namespace

void showDefaults() {
    writeOutLine("ZAV Defaults:");
    writeLineEnd();
    writeOutLine("Extension   Command Line");
    platform::writeConsoleRule(9);
    writeOut("   ");
    platform::writeConsoleRule(64);
    writeLineEnd();

    int count = config.extensionCount;
    for (int i = 1; i <= count && i <= maxExtensions; ++i) showRow(config.extensions[i - 1]);

    if (!config.createMacro) {
        writeLineEnd();
        writeOutLine("QEdit macro creation is disabled");
        return;
    }
    waitForKey();
    writeOutLine("Error file: ", config.errorFileName);
    writeOutLine("Temp  file: ", config.tempFileName);
    writeOutLine("Macro file: ", config.macroFileName);
    // Shown only when on, so that the listing of every configuration made
    // without it stays as it was.
    if (config.columnAfterColon) writeOutLine("Columns after a colon: ON");
    writeLineEnd();
    if (config.batchMode) showMacro(startupMacroName, config.startupMacro);
    showMacro(jumpMacroName, config.jumpMacro);
    if (config.writeErrorCopy) {
        showMacro(nextErrorMacroName, config.nextErrorMacro);
        showMacro(prevErrorMacroName, config.prevErrorMacro);
    }
    runState.commandBuffer.assign(config.macroCompilerCommand);
    bool cut = expandTemplate(runState.commandBuffer);
    writeOutLine("QMAC command line: ", runState.commandBuffer);
    if (cut) reportCommandTooLong(MessageKind::Warning);
}

// "tallybook-pluginhost": runs one online-banking plug-in's DoOnline for the program, in a process
// of its own (see src/interchange/PluginProcess.h).
#include "interchange/PluginProcess.h"

int main(int argc, char **argv)
{
    return PluginHostMain(argc, argv);
}

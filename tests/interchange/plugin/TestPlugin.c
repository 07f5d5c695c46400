/* A plug-in for the tests of the plug-in list; PLUGIN_VARIANT chooses its identity:
   1 "测试银行" id 7, version 1.5; 2 "另一银行" id 7, version 2.0; 3 like 1 without GetPluginType.
   The names are code page 936 bytes, as the program's plug-ins return them. Every load appends one
   "x" to the file that TEST_PLUGIN_LOAD_LOG names, so that a test can count the loads. */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#define EXPORT __attribute__((visibility("default")))

#if PLUGIN_VARIANT == 2
#define PLUGIN_NAME "\xc1\xed\xd2\xbb\xd2\xf8\xd0\xd0"
#define PLUGIN_VER 2.0
#else
#define PLUGIN_NAME "\xb2\xe2\xca\xd4\xd2\xf8\xd0\xd0"
#define PLUGIN_VER 1.5
#endif

__attribute__((constructor)) static void countLoad(void)
{
    const char *log = getenv("TEST_PLUGIN_LOAD_LOG");
    FILE *file = log ? fopen(log, "a") : NULL;
    if (file) {
        fputc('x', file);
        fclose(file);
    }
}

EXPORT const char *GetPluginName(void) { return PLUGIN_NAME; }
EXPORT int32_t GetPluginID(void) { return 7; }
EXPORT double GetPluginVer(void) { return PLUGIN_VER; }
#if PLUGIN_VARIANT != 3
EXPORT int32_t GetPluginType(void) { return 3; }
#endif

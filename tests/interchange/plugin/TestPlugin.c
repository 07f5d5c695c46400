/* A plug-in for the plug-in tests; PLUGIN_VARIANT chooses its identity and its DoOnline:
   1 "测试银行" id 7, version 1.5; 2 "另一银行" id 7, version 2.0; 3 like 1 without GetPluginType;
   4 "测试银行A" id 4; 5 id 15 without DoOnline; 6 id 16, DoOnline returns NULL; 7 id 17, returns "";
   8 id 18, crashes; 9 id 19, never returns.
   The names are code page 936 bytes, as the program's plug-ins return them. Every load appends one
   "x" to the file that TEST_PLUGIN_LOAD_LOG names, so that a test can count the loads. DoOnline
   appends "op|s1|s2|s3" and a line feed to TEST_PLUGIN_CALL_LOG, writes the information document
   it was given to TEST_PLUGIN_SYSINFO and returns the bytes of the file TEST_PLUGIN_REPLY. */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#define EXPORT __attribute__((visibility("default")))

#if PLUGIN_VARIANT == 2
#define PLUGIN_NAME "\xc1\xed\xd2\xbb\xd2\xf8\xd0\xd0"
#define PLUGIN_VER 2.0
#elif PLUGIN_VARIANT == 4
#define PLUGIN_NAME "\xb2\xe2\xca\xd4\xd2\xf8\xd0\xd0\x41"
#define PLUGIN_VER 1.0
#else
#define PLUGIN_NAME "\xb2\xe2\xca\xd4\xd2\xf8\xd0\xd0"
#define PLUGIN_VER 1.5
#endif

#if PLUGIN_VARIANT <= 3
#define PLUGIN_ID 7
#elif PLUGIN_VARIANT == 4
#define PLUGIN_ID 4
#else
#define PLUGIN_ID (10 + PLUGIN_VARIANT)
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
EXPORT int32_t GetPluginID(void) { return PLUGIN_ID; }
EXPORT double GetPluginVer(void) { return PLUGIN_VER; }
#if PLUGIN_VARIANT != 3
EXPORT int32_t GetPluginType(void) { return 3; }
#endif

#if PLUGIN_VARIANT != 5
typedef struct {
    const char *s1;
    const char *s2;
    const char *s3;
} PluginRequest;

static char *reply;

static void record(const PluginRequest *request, const char *sysInfo, int32_t operation)
{
    const char *log = getenv("TEST_PLUGIN_CALL_LOG");
    FILE *file = log ? fopen(log, "a") : NULL;
    if (file) {
        fprintf(file, "%d|%s|%s|%s\n", (int)operation, request->s1, request->s2, request->s3);
        fclose(file);
    }
    const char *info = getenv("TEST_PLUGIN_SYSINFO");
    file = info ? fopen(info, "wb") : NULL;
    if (file) {
        fputs(sysInfo, file);
        fclose(file);
    }
}

__attribute__((unused)) static const char *replyText(void)
{
    const char *path = getenv("TEST_PLUGIN_REPLY");
    FILE *file = path ? fopen(path, "rb") : NULL;
    if (!file)
        return "";
    fseek(file, 0, SEEK_END);
    const long size = ftell(file);
    fseek(file, 0, SEEK_SET);
    free(reply);
    reply = calloc((size_t)size + 1, 1);
    if (fread(reply, 1, (size_t)size, file) != (size_t)size)
        reply[0] = 0;
    fclose(file);
    return reply;
}

EXPORT const char *DoOnline(uintptr_t appWindow, const PluginRequest *request, const char *sysInfo, int32_t operation)
{
    (void)appWindow;
    record(request, sysInfo, operation);
    printf("a plug-in that prints must not spoil the reply\n");
#if PLUGIN_VARIANT == 6
    return NULL;
#elif PLUGIN_VARIANT == 7
    return "";
#elif PLUGIN_VARIANT == 8
    *(volatile int *)0 = 1;
    return "";
#elif PLUGIN_VARIANT == 9
    for (;;)
        sleep(60);
#else
    return replyText();
#endif
}
#endif

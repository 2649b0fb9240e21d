/* The JSON message service of the login module: requests in as JSON text,
 * replies and notifications out as JSON text.
 *
 * Order for a host: ServiceStartup; command 1 ("init") through RecvMsgImport;
 * further commands; SendMsgExport in a loop at any time, each text released
 * with FreeExportMsg; ServiceShutDown at the end. ServiceShutDown stops only
 * the service thread: queued texts stay and a later ServiceStartup serves the
 * same object again. ProcessRecvMsg runs one request on the caller's thread;
 * its replies still arrive through SendMsgExport. */
#ifndef LOGINLOGIC_SERVICE_H
#define LOGINLOGIC_SERVICE_H

#include <stdbool.h>
#include <stdint.h>

#include "loginlogic_export.h"

#ifdef __cplusplus
extern "C" {
#endif

/* 0 when the service thread runs (already or now); non-zero when the service
 * object cannot be created or the thread cannot be started. */
LOGINLOGIC_API uint32_t ServiceStartup(void);
/* Queues a copy of `length` bytes of `text` and overwrites them with zeros. */
LOGINLOGIC_API void RecvMsgImport(char* text, unsigned int length);
/* True with *text set to the oldest queued text (zero-terminated; release it
 * with FreeExportMsg); false, *text untouched, when none is queued. */
LOGINLOGIC_API bool SendMsgExport(char** text);
LOGINLOGIC_API void FreeExportMsg(void* text);
/* Runs one zero-terminated request on the caller's thread; the text is left as it is. */
LOGINLOGIC_API void ProcessRecvMsg(const char* text);
LOGINLOGIC_API void ServiceShutDown(void);

#ifdef __cplusplus
}
#endif

#endif /* LOGINLOGIC_SERVICE_H */

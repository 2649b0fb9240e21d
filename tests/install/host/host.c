/* The smallest host of the installed module: it starts the JSON message
 * service, sends command 1, waits for its reply and shuts the service down.
 * Exit 0 only when the reply arrived with result 0. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include "loginlogic_service.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: %s LOG_FOLDER\n", argv[0]);
    return 2;
  }
  if (ServiceStartup() != 0) {
    fprintf(stderr, "the service did not start\n");
    return 3;
  }
  char request[1024];
  int length = snprintf(request, sizeof request,
                        "{\"cmd\":1,\"sno\":1,\"description\":\"init\",\"param\":{\"log_path\":\"%s\",\"log_level\":3}}",
                        argv[1]);
  if (length <= 0 || (size_t)length >= sizeof request) {
    return 2;
  }
  RecvMsgImport(request, (unsigned int)length);

  int answered = 0;
  for (int round = 0; round < 2000 && !answered; ++round) {
    char* text = NULL;
    while (SendMsgExport(&text)) {
      if (strstr(text, "\"rsp\":1") != NULL || strstr(text, "\"rsp\" : 1") != NULL) {
        printf("reply: %s\n", text);
        answered = strstr(text, "\"result\":0") != NULL || strstr(text, "\"result\" : 0") != NULL ? 1 : -1;
      }
      FreeExportMsg(text);
      text = NULL;
    }
    struct timespec pause = {0, 10 * 1000 * 1000};
    nanosleep(&pause, NULL);
  }
  ServiceShutDown();
  if (answered != 1) {
    fprintf(stderr, answered == 0 ? "no reply to command 1\n" : "command 1 failed\n");
    return 1;
  }
  return 0;
}

/* report-from-c [TEXT [WAIT_MS]]: reports one failure through the C entry
 * point, waiting at most WAIT_MS milliseconds (500) for the collector, then
 * reads the program's log file back, one 720-byte record at a time. */
#include <convtaux/report.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

int main(int argc, char **argv)
{
    const char *text = argc > 1 ? argv[1] : "échec de la sauvegarde";
    const int wait_ms = argc > 2 ? atoi(argv[2]) : 500;
    int result = convtaux_report(8, 2, text, wait_ms);
    if (result != 0) {
        fprintf(stderr, "not recorded: %s\n", strerror(-result));
        return 1;
    }

    FILE *log = fopen("report-from-c.LOG", "rb");
    if (log == NULL) {
        printf("recorded (sent to the message server)\n");
        return 0;
    }
    unsigned char bytes[CONVTAUX_RECORD_SIZE];
    struct convtaux_record record;
    while (fread(bytes, 1, sizeof bytes, log) == sizeof bytes)
        if (convtaux_decode_record(bytes, sizeof bytes, &record) == 0)
            printf("%s %s: code %u, sub-code %u, %s\n", record.exe_name, record.module_name, record.code,
                   record.sub_code, record.err_text);
    fclose(log);
    return 0;
}

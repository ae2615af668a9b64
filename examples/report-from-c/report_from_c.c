/* report-from-c: reports one failure through the C entry point, then reads
 * the program's log file back, one 720-byte record at a time. */
#include <convtaux/report.h>

#include <stdio.h>
#include <string.h>

int main(int argc, char **argv)
{
    const char *text = argc > 1 ? argv[1] : "échec de la sauvegarde";
    int result = convtaux_report(8, 2, text, 500);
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

// The command line. Every option is a row of the table: its long form, its short
// form and whether it takes a value (--com1 DEV, --com1=DEV, -1 DEV); what was given
// is kept by the option's key, in dado[] or pedida[], and acted on after the whole
// line was read. "--" ends the options. What is printed here goes to the user's
// terminal as it is (UTF-8), since the PC is not on yet.
#include "argumentos.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <unistd.h>

#include <pc/batch.h>
#include <pc/wiring.h>

#include "editor.h"
#include "fallos_pc.h"
#include "lineas.h"
#include "busca.h"
#include "orbita.h"
#include "lotes.h"
#include "respuesta.h"

// Turns the command line and the ORBITA_ variables into settings for the rest of the program. A
// first pass in argumentos looks each argument up in opciones through busca and keeps its value or
// its mark, except that the files of --send and the folders of --path are handed on at once. A
// second pass answers help, version and list, then checks the values, then wires devices, log and
// folders, so that a wrong option ends the run before a device is wired or the log opened.
// Messages about a wrong command line go to standard error and end in status 2 through uso; -1
// lets the program go on.
contador puerto_de_lotes = 1;

// The keys index dado[] and pedida[] in argumentos. NUM_CLAVES sizes both arrays, so it has to
// stay last, and a new key goes before it.
enum clave {
    COM1,
    COM2,
    REGISTRO,
    VERIFICA,
    SIN_RECONEXION,
    LISTA,
    AYUDA,
    VERSION,
    AVISO,
    PARA_AL_ERROR,
    VENTANA,
    LOTES,
    ENVIA,
    PLAZO,
    SILENCIO,
    EDITA,
    DESPOJA,
    CON_TIEMPO,
    CON_HEX,
    PLAZO_LINEA,
    CARPETA,
    NUM_CLAVES
};

// An option with a value names it (for "falta ...") and what it names (for "... se
// nombra dos veces"); an option without one has neither.
static const struct {
    // Compared with the argument as typed, so the two dashes belong to it.
    const char* larga;
    // Compared with the whole argument, so short options cannot be joined: -vn is unknown. The ""
    // rows match nothing, because an empty argument is taken as a device before busca is called.
    const char* corta;
    // NULL is what marks an option without a value: argumentos tests this field to choose between
    // dado[] and pedida[].
    const char* valor;
    // May be NULL with a value only where the option can be repeated: ENVIA and CARPETA leave the
    // loop before the message that prints this field.
    const char* nombra;
    // Results are stored by this key and not by the row's number, so the rows may be put in
    // another order.
    enum clave clave;
} opciones[] = {
    {"--com1", "-1", "el dispositivo", "COM1", COM1},
    {"--com2", "-2", "el dispositivo", "COM2", COM2},
    {"--log", "-L", "el fichero", "el registro", REGISTRO},
    {"--verify", "-v", NULL, NULL, VERIFICA},
    {"--no-reconnect", "-n", NULL, NULL, SIN_RECONEXION},
    {"--list", "-l", NULL, NULL, LISTA},
    {"--help", "-h", NULL, NULL, AYUDA},
    {"--version", "-V", NULL, NULL, VERSION},
    {"--prompt", "-p", "el texto", "el indicador", AVISO},
    {"--stop-on-error", "-e", NULL, NULL, PARA_AL_ERROR},
    {"--window", "-w", "el número", "la ventana", VENTANA},
    {"--batch", "-b", "la acción", "la acción", LOTES},
    {"--send", "-s", "el fichero", NULL, ENVIA},  // may be given again
    {"--timeout", "-t", "los segundos", "el tiempo límite", PLAZO},
    {"--idle", "-i", "los segundos", "el silencio final", SILENCIO},
    {"--edit", "-E", NULL, NULL, EDITA},
    {"--strip", "", NULL, NULL, DESPOJA},  // "": no short form
    {"--log-time", "", NULL, NULL, CON_TIEMPO},
    {"--hex", "", NULL, NULL, CON_HEX},
    {"--line-timeout", "-T", "los segundos", "el plazo de una línea", PLAZO_LINEA},
    {"--path", "-P", "la carpeta", NULL, CARPETA},  // may be given again
};
// Counted from the table, so a new row is searched without touching busca.
#define NUM_OPCIONES (sizeof opciones / sizeof opciones[0])

// A macro of plain literals, not a variable, so that the compiler can join it to the text that
// follows it in ayuda; uso prints it alone.
#define USO                                                                      \
    "Uso: orbita [OPCIONES] [DISPOSITIVO]\n"                                     \
    "     orbita --batch ACCIÓN [--send FICHERO]... [OPCIONES] [DISPOSITIVO]\n" \
    "     orbita --list | --help | --version\n"

// The whole text, USO included, is printf's format and has no arguments: a percent sign added to
// it must be doubled. A backslash the user is to see is written twice, as in ' ok\\r\\n'.
static void ayuda(void) {
    printf(
        USO
        "Terminal del PC para la placa ORBITA 535: reinicia la placa por su monitor,\n"
        "carga eForth o una aplicación (*.bin de la carpeta actual) en su RAM, la arranca\n"
        "y hace de terminal del eForth de la placa.\n"
        "\n"
        "  DISPOSITIVO              el dispositivo serie de COM1, como --com1\n"
        "  -1, --com1 DISPOSITIVO   el dispositivo serie de COM1\n"
        "  -2, --com2 DISPOSITIVO   el dispositivo serie de COM2\n"
        "  -L, --log FICHERO        añade a FICHERO lo que la placa muestra en pantalla\n"
        "                           y sus peticiones, en UTF-8, con la fecha del\n"
        "                           principio y del fin\n"
        "      --log-time           cada línea del registro empieza con los segundos\n"
        "                           desde el principio de la sesión: [  12.345]\n"
        "      --hex                cada línea de la placa en el registro, con sus\n"
        "                           bytes en hexadecimal tras su texto\n"
        "  -v, --verify             tras la carga, la lee de la placa y la compara; si\n"
        "                           difiere, dice dónde y no la arranca (dobla el tiempo)\n"
        "  -n, --no-reconnect       si el dispositivo se pierde en el terminal, termina\n"
        "                           (sin esta opción, espera a que vuelva)\n"
        "  -p, --prompt TEXTO       el indicador con que la placa acaba la respuesta a\n"
        "                           una línea bien recibida (por omisión ' ok\\r\\n'; \\r,\n"
        "                           \\n, \\t, \\\\ y \\xHH por sus bytes; '' si no tiene)\n"
        "  -E, --edit               edita la línea en el PC antes de enviarla (flechas,\n"
        "                           Inicio, Fin, Supr, CONTROL A E K U W), con historia\n"
        "                           (arriba, abajo) y Tab, que completa las palabras de la\n"
        "                           placa (las del último WORDS y las definidas);\n"
        "                           ENTER la envía entera, con eco\n"
        "      --strip              no envía los comentarios \\ y ( ), la sangría ni las\n"
        "                           líneas vacías de los ficheros fuente; los números de\n"
        "                           línea siguen siendo los del fichero\n"
        "  -e, --stop-on-error      al primer error de la placa en un fichero fuente, no\n"
        "                           envía nada más de él (con --batch, nada más en\n"
        "                           la sesión)\n"
        "  -w, --window N           hasta N bytes de un fichero fuente salen antes de su\n"
        "                           eco (1 por omisión; más, para una placa que guarda\n"
        "                           lo que recibe)\n"
        "  -T, --line-timeout SEGUNDOS\n"
        "                           cuánto puede callar la placa tras una línea de un\n"
        "                           fichero fuente, o ante un eco, antes de dejar el\n"
        "                           fichero (3 por omisión)\n"
        "  -P, --path CARPETA       otra carpeta donde buscar los ficheros que pide la\n"
        "                           placa (puede repetirse), que puede leer: tras la\n"
        "                           carpeta del fichero que lo pide y la actual\n"
        "  -b, --batch ACCIÓN       sin pantalla ni teclado, para un guión: rom, ram,\n"
        "                           app=NOMBRE.bin o terminal; lo que muestra la placa va\n"
        "                           a la salida estándar, lo que dice el programa a la\n"
        "                           de errores; estado 0, o 1 si algo falló o no se hizo. reset:\n"
        "                           solo reinicia la placa; ramtest: la reinicia y prueba\n"
        "                           su RAM, $8000-$ffff en 16 bancos (unos 70 s), una\n"
        "                           línea por banco; estado 1 en el primero que falla\n"
        "  -s, --send FICHERO       con --batch, envía FICHERO como un fichero fuente\n"
        "                           (puede repetirse; un fichero ordinario, de cualquier\n"
        "                           ruta); después, las líneas de la entrada estándar\n"
        "                           si no es un terminal (vacía, no envía nada)\n"
        "  -t, --timeout SEGUNDOS   con --batch, la sesión acaba con estado 1 pasado\n"
        "                           ese tiempo (1.5: un segundo y medio)\n"
        "  -i, --idle SEGUNDOS      con --batch, el silencio de la placa que acaba la\n"
        "                           sesión cuando todo se ha enviado (1 por omisión)\n"
        "  -l, --list               los puertos serie de esta máquina, uno por línea: su\n"
        "                           nombre estable, el dispositivo, lo que dice el núcleo\n"
        "  -h, --help               esta ayuda\n"
        "  -V, --version            la versión\n"
        "\n"
        "Un nombre estable de /dev/serial/by-id sirve como dispositivo.\n"
        "Ejemplo: orbita /dev/ttyUSB0\n"
        "\n"
        "Variables:\n"
        "  ORBITA_COM1, ORBITA_COM2  los dispositivos de COM1 (por omisión /dev/ttyS0)\n"
        "                           y COM2 (por omisión /dev/ttyS1); las opciones mandan\n"
        "  ORBITA_CARPETAS          otras carpetas (separadas por :) cuyos ficheros puede\n"
        "                           pedir la placa, además de la carpeta actual\n"
        "  ORBITA_PATH              carpetas (separadas por :) donde buscarlos, tras\n"
        "                           las de --path\n"
        "  ORBITA_NO_RECONNECT      1 (o yes, true): como --no-reconnect\n"
        "  ORBITA_PROMPT            como --prompt, si no se da\n"
        "  ORBITA_EDIT              1 (o yes, true): como --edit\n"
        "  XDG_STATE_HOME           la historia de --edit va en XDG_STATE_HOME/orbita/\n"
        "                           history (por omisión ~/.local/state/orbita/history)\n"
        "  ORBITA_PNG               al terminar, la pantalla en ese fichero PNG\n"
        "  ORBITA_SYSFS, ORBITA_DEV  otras /sys y /dev para --list (para pruebas)\n"
        "\n"
        "En el terminal cada tecla va a la placa (sin --edit) y la pantalla muestra lo\n"
        "que la placa devuelve. CONTROL S termina el terminal. Las flechas y las teclas\n"
        "de función van como en el PC: dos bytes, 0 y el código de exploración\n"
        "de la tecla.\n"
        "\n"
        "Más información: README.md, junto a las fuentes de orbita.\n");
}

logico variable_dice_si(const char* valor) {
    // The first test keeps strcmp away from NULL, which is what getenv gives for a variable that
    // is not set.
    return valor && (strcmp(valor, "1") == 0 || strcasecmp(valor, "yes") == 0 ||
                     strcasecmp(valor, "true") == 0);
}

// One line per serial device: its stable name and where it points, or the device
// alone, then the kernel's driver and the USB identity.
static int lista_puertos(void) {
    const struct serial_device* puertos;
    // ORBITA_SYSFS and ORBITA_DEV stand for /sys and /dev: a fake tree, for the tests.
    int cuantos = serial_devices(getenv("ORBITA_SYSFS"), getenv("ORBITA_DEV"), &puertos);
    int i;

    // A negative count is a failure and gives status 1; a count of 0 is a good answer, which
    // prints its own line, skips the loop and ends with 0.
    if (cuantos < 0) {
        fprintf(stderr, "orbita: el núcleo no da la lista de sus puertos serie\n");
        return 1;
    }
    if (cuantos == 0) printf("No hay ningún puerto serie.\n");
    for (i = 0; i < cuantos; i++) {
        // The text fields are read without a NULL test: an empty string is what says that the
        // name, driver or identity is not known, and its part of the line is left out.
        if (*puertos[i].by_id)
            printf("%s -> %s", puertos[i].by_id, puertos[i].device);
        else
            printf("%s", puertos[i].device);
        if (*puertos[i].driver) printf("  %s", puertos[i].driver);
        if (*puertos[i].usb_id) printf("  USB %s", puertos[i].usb_id);
        if (*puertos[i].usb_name) printf(" %s", puertos[i].usb_name);
        printf("\n");
    }
    return 0;
}

// The program draws its screens on a terminal and reads its keys from it: without one
// (standard input at its end, output into a file) it would wait at the first menu
// for ever. -1 with one; else said in one line, status 2. A run without screens
// does not ask.
static int necesita_terminal(void) {
    // Both are needed, the input for the keys and the output for the screens. The -1 has the same
    // meaning as in argumentos: go on.
    if (isatty(STDIN_FILENO) && isatty(STDOUT_FILENO)) return -1;
    fprintf(stderr,
            "orbita: necesita un terminal: la entrada o la salida estándar no lo es (sin terminal, "
            "--batch)\n");
    return 2;
}

// After the one-line error: the usage, status 2.
static int uso(void) {
    fputs(USO, stderr);
    // Returned from here so that argumentos can print its error and leave with "return uso()".
    return 2;
}

// A variable set to 1, yes or true.
static logico variable_si(const char* nombre) {
    const char* valor = getenv(nombre);

    return (logico)(valor != NULL && (strcmp(valor, "1") == 0 || strcmp(valor, "yes") == 0 ||
                                      strcmp(valor, "true") == 0));
}

// Gives the row of an option, or -1. largo is the length of the name without any "=value": for
// --com1=DEV it is 6, so only "--com1" is compared.
static int busca(const char* argumento, size_t largo) {
    size_t i;

    for (i = 0; i < NUM_OPCIONES; i++) {
        // The lengths must be equal before the letters are compared, or --log would also match the
        // start of --log-time. No abbreviation is accepted: --verif is unknown.
        if ((strlen(opciones[i].larga) == largo &&
             strncmp(argumento, opciones[i].larga, largo) == 0) ||
            strcmp(argumento, opciones[i].corta) == 0)
            return (int)i;
    }
    // Not 0, which is the row of --com1.
    return -1;
}

// The values are kept as pointers into argv and the environment, not copied here, so those strings
// must stay in place while argumentos works.
int argumentos(int argc, char* argv[], const char* version) {
    // NULL means not given, which is not the same as "": an empty --prompt is a value and is kept
    // as one.
    const char* dado[NUM_CLAVES] = {NULL};  // the values given, by option
    logico pedida[NUM_CLAVES] = {FALSO};    // the options without a value given
    logico suelto = FALSO;                  // a device alone was given
    logico fin_opciones = FALSO;
    // n is the row found while the arguments are read, and later the answer of necesita_terminal.
    int i, n;

    for (i = 1; i < argc; i++) {
        const char* argumento = argv[i];
        const char* valor = NULL;
        // Looked for in the long forms only, so -1=DEV is an unknown option. The first "=" divides
        // the argument: --batch=app=X.bin gives the value app=X.bin.
        const char* igual =
            argumento[0] == '-' && argumento[1] == '-' ? strchr(argumento, '=') : NULL;

        // Only the first "--" ends the options; after it, every argument is a device, even one
        // that starts with a dash.
        if (!fin_opciones && strcmp(argumento, "--") == 0) {
            fin_opciones = VERDADERO;
            continue;
        }
        // A dash alone is no option either and lands here as a device, as does an empty argument.
        if (fin_opciones || argumento[0] != '-' || argumento[1] == '\0') {
            // A device alone names COM1.
            if (suelto) {
                fprintf(stderr, "orbita: sobra el argumento %s\n", argumento);
                return uso();
            }
            // Catches --com1 A B. The other order, B --com1 A, is caught by the repeat test
            // further down, since the device alone is kept in dado[COM1] too.
            if (dado[COM1]) {
                fprintf(stderr, "orbita: COM1 se nombra dos veces\n");
                return uso();
            }
            suelto = VERDADERO;
            dado[COM1] = argumento;
            continue;
        }
        // An argument without "=" is compared at its full length.
        n = busca(argumento, igual ? (size_t)(igual - argumento) : strlen(argumento));
        if (n < 0) {
            fprintf(stderr, "orbita: opción desconocida: %s\n", argumento);
            return uso();
        }
        if (opciones[n].valor) {
            // With "=" the value is what follows it, even if empty: --log= is refused below and
            // does not take the next argument. Without "=", the next argument is used up, whatever
            // it looks like: in --log --hex the log file is named --hex.
            if (igual)
                valor = igual + 1;
            else if (i + 1 < argc)
                valor = argv[++i];
            // The prompt may be empty: the board has none.
            if (!valor || (!*valor && opciones[n].clave != AVISO)) {
                fprintf(stderr, "orbita: falta %s de %s\n", opciones[n].valor, opciones[n].larga);
                return uso();
            }
            if (opciones[n].clave == ENVIA) {
                // Handed on at each --send, in the order given, since dado[] has room for one
                // value per key.
                if (lotes_envia(valor) != 0) {
                    fprintf(stderr, "orbita: demasiados --send (a lo sumo %d): %s\n", MAX_ENVIOS,
                            valor);
                    return uso();
                }
                // Holds just the last file; further down it serves to tell that there was a
                // --send.
                dado[ENVIA] = valor;
                continue;
            }
            if (opciones[n].clave == CARPETA) {
                if (busca_carpeta(valor) != 0) {
                    fprintf(stderr, "orbita: demasiadas carpetas de --path (a lo sumo %d)\n",
                            MAX_CARPETAS);
                    return uso();
                }
                // Nothing is kept in dado[]: busca_carpeta has already added the folder to its own
                // list, where the order given is the order of search.
                continue;
            }
            // An empty prompt is not NULL, so --prompt '' followed by another --prompt is refused
            // as well.
            if (dado[opciones[n].clave]) {
                fprintf(stderr, "orbita: %s se nombra dos veces\n", opciones[n].nombra);
                return uso();
            }
            dado[opciones[n].clave] = valor;
        } else {
            if (igual) {
                fprintf(stderr, "orbita: %s no lleva valor\n", opciones[n].larga);
                return uso();
            }
            // Giving such an option twice changes nothing.
            pedida[opciones[n].clave] = VERDADERO;
        }
    }

    // Reached only when every argument was understood, so --help with an unknown option ends in
    // the error. Of --help, --version and --list given together, the first in this order is
    // answered.
    if (pedida[AYUDA]) {
        ayuda();
        return 0;
    }
    if (pedida[VERSION]) {
        printf("orbita %s\n", version);
        return 0;
    }
    // Before the variables and the terminal are looked at, so the list can go into a pipe and a
    // wrong ORBITA_PATH does not stop it.
    if (pedida[LISTA]) return lista_puertos();
    // The folders of --path were added while the arguments were read, so these come after them in
    // the search and share the same limit of MAX_CARPETAS.
    if (getenv("ORBITA_PATH") && busca_variable(getenv("ORBITA_PATH")) != 0) {
        fprintf(stderr, "orbita: demasiadas carpetas en --path y ORBITA_PATH (a lo sumo %d)\n",
                MAX_CARPETAS);
        return uso();
    }
    // The test is for NULL, so an empty --prompt still wins over ORBITA_PROMPT.
    if (!dado[AVISO] && getenv("ORBITA_PROMPT")) dado[AVISO] = getenv("ORBITA_PROMPT");
    if (dado[AVISO] && respuesta_aviso(dado[AVISO]) != 0) {
        fprintf(stderr,
                "orbita: el indicador no vale: %s (a lo sumo %d bytes; \\r \\n \\t \\\\ \\xHH)\n",
                dado[AVISO], MAX_AVISO);
        return uso();
    }
    if (dado[VENTANA]) {
        char* fin;
        // A long of its own, hiding the int n outside, so that the range is checked before the
        // number is narrowed to contador.
        long n = strtol(dado[VENTANA], &fin, 10);
        // *fin refuses letters, as in "12x", where it points at the x; "0" and negative numbers
        // fall to n < 1, and a number too big for a long comes back as LONG_MAX, over the limit.
        if (*fin != '\0' || n < 1 || n > MAX_VENTANA) {
            fprintf(stderr, "orbita: la ventana va de 1 a %d bytes: %s\n", MAX_VENTANA,
                    dado[VENTANA]);
            return uso();
        }
        ventana_eco = (contador)n;
    }
    if (dado[PLAZO_LINEA] && plazo_de_linea(dado[PLAZO_LINEA]) != 0) {
        fprintf(stderr, "orbita: el plazo de una línea va en segundos, de 1 a 86400: %s\n",
                dado[PLAZO_LINEA]);
        return uso();
    }
    parar_al_error = pedida[PARA_AL_ERROR];
    despojar = pedida[DESPOJA];
    // Both options shape the lines of the log, so without a log file they would have no effect.
    if ((pedida[CON_TIEMPO] || pedida[CON_HEX]) && !dado[REGISTRO]) {
        fprintf(stderr, "orbita: --log-time y --hex van con --log\n");
        return uso();
    }
    registro_opciones(pedida[CON_TIEMPO], pedida[CON_HEX]);
    if (dado[LOTES] && lotes_accion(dado[LOTES]) != 0) {
        fprintf(stderr,
                "orbita: acción desconocida: %s (rom, ram, app=NOMBRE.bin, terminal, reset o "
                "ramtest)\n",
                dado[LOTES]);
        return uso();
    }
    // dado[LOTES] is tested rather than the action, so this also holds for --send, whose files
    // were already handed to lotes_envia.
    if (!dado[LOTES] && (dado[ENVIA] || dado[PLAZO] || dado[SILENCIO])) {
        fprintf(stderr, "orbita: --send, --timeout e --idle van con --batch\n");
        return uso();
    }
    // Nothing would be sent: a file named to send is a mistake, not left out unsaid.
    if (dado[ENVIA] && lotes_sin_terminal()) {
        // dado[LOTES] cannot be NULL here: --send without --batch was refused just above.
        fprintf(stderr, "orbita: --send no va con --batch %s: no hay terminal\n", dado[LOTES]);
        return uso();
    }
    if (dado[PLAZO] && lotes_plazo(dado[PLAZO]) != 0) {
        fprintf(stderr, "orbita: el tiempo límite va en segundos, de 1 a 86400: %s\n", dado[PLAZO]);
        return uso();
    }
    // Unlike the time limit, 0 is in the range here.
    if (dado[SILENCIO] && lotes_silencio(dado[SILENCIO]) != 0) {
        fprintf(stderr, "orbita: el silencio final va en segundos, de 0 a 86400: %s\n",
                dado[SILENCIO]);
        return uso();
    }
    // With nobody at the keys there is no line to edit.
    editando = (logico)(!por_lotes && (pedida[EDITA] || variable_si("ORBITA_EDIT")));
    if (por_lotes) {
        wire_batch();
        // Must run before the variables are read into dado[] below: only the command line counts
        // here. With --com2 alone the session is on port 2; with ORBITA_COM2 alone, or with both
        // ports named, on port 1.
        puerto_de_lotes = dado[COM2] && !dado[COM1] ? 2 : 1;
    }
    // The menus need a terminal; a batch, which has none, does not ask.
    if (!por_lotes) {
        // Asked after the options are checked, so a wrong option is named first, and before the
        // log is opened or a port wired.
        n = necesita_terminal();
        if (n >= 0) return n;
    }
    verificar_carga = pedida[VERIFICA];
    if (pedida[SIN_RECONEXION] || variable_dice_si(getenv("ORBITA_NO_RECONNECT")))
        wire_no_reconnect();
    wire_reading_folders(getenv("ORBITA_CARPETAS"));
    wire_png(getenv("ORBITA_PNG"));
    // Status 1 and no usage text: the command line was right, but the file could not be opened.
    if (dado[REGISTRO] && registro_abre(dado[REGISTRO]) != 0) return 1;
    // The command line wins over the variables; a device not found is named again
    // where it came from.
    fallos_com_de_ordenes(1, dado[COM1] != NULL);
    // Both calls must come before the getenv lines below, after which a device from an option can
    // no longer be told from one out of a variable.
    fallos_com_de_ordenes(2, dado[COM2] != NULL);
    if (!dado[COM1]) dado[COM1] = getenv("ORBITA_COM1");
    if (!dado[COM2]) dado[COM2] = getenv("ORBITA_COM2");
    // The second test lets a variable that is set but empty count as none: no wire_com call is
    // made for that port.
    if (dado[COM1] && *dado[COM1]) wire_com(1, dado[COM1]);
    if (dado[COM2] && *dado[COM2]) wire_com(2, dado[COM2]);
    return -1;
}

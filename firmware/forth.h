/* The board's Forth as its modules share it: cells, the memory map, the registers of
 * the inner interpreter, and what each module gives the others.
 *
 *   forth.c          the start, the outer interpreter's line loop, errors, the search
 *   forth_inner.c    the inner interpreter: threads, loops, the return stack
 *   forth_data.c     the data stack and memory
 *   forth_arith.c    arithmetic, logic, comparisons, double cells
 *   forth_io.c       output, pictured numbers, the board's requests to the PC
 *   forth_source.c   the input source: the line, parsing, numbers
 *   forth_compile.c  the dictionary and the compiler
 *   forth_ports.c    the controller's SFRs and their bits
 *   forth_except.c   CATCH and THROW, through which every error goes
 *   forth_cond.c     conditional compilation
 * and the ROM's alone (firmware/lib/ holds the RAM's as Forth source):
 *   forth_double.c   the double-cell words
 *   forth_string.c   the string words
 *   forth_tools.c    the control stack, SEE, structures, the screen
 *   forth_locals.c   locals and the heap
 *
 * The words (forth_words.h): the primitives live in the code with their names in one
 * table; the words the user defines live in the RAM, each a header (link, length,
 * name) followed by its code field: one byte of kind and then its parameters. An
 * execution token below RAM_START is a primitive's number, from RAM_START on the
 * address of a code field. A colon definition is a list of execution tokens; (LIT)
 * and the branches take the cell after them.
 *
 * The modules are compiled for sdcc's small model: no word runs another through C
 * (EXECUTE, EVALUATE and CATCH stay in the inner interpreter's loop), and no
 * function is reentrant but the few marked so, whose locals the direct RAM has no
 * room for: they keep them on the processor's stack. */
#ifndef FORTH_H
#define FORTH_H

#include "orbita535.h"
#include "forth_words.h"

typedef unsigned int cell;
typedef signed int scell;
typedef unsigned char byte;
typedef unsigned long dcell; /* a double cell: its high cell is on top of the stack */
typedef signed long sdcell;

#define TRUE_FLAG 0xFFFF
#define FLAG(condition) ((condition) ? TRUE_FLAG : 0)

#define RAM_CELL(a) (*(__xdata cell *)(a))
#define RAM_BYTE(a) (*(__xdata byte *)(a))
/* Reads go through the code space: below 0x8000 the ROM, from 0x8000 on the RAM. */
#define READ_CELL(a) (*(__code cell *)(a))
#define READ_BYTE(a) (*(__code byte *)(a))

/* ---- The memory map of the RAM ---- */

/* The dictionary runs from the end of the program (the RAM's Forth) or from
 * RAM_START + 0x100 (the ROM's) up to DICTIONARY_END (the PC, not the Forth, keeps
 * which files were sent); above it, up to the buffers
 * and stacks at BUFFERS_START, the areas the words hand out: */
#define STRING_BUFFERS 0xF900 /* two of 128: S" and S\" outside a definition */
#define STRING_BUFFER_SIZE 128
#define PAD_START 0xFA00 /* 128: PAD */
#define HOLD_START 0xFA80
#define HOLD_END 0xFB00    /* the pictured number grows down from here */
#define WORD_BUFFER 0xFB00 /* 256: WORD's counted string */
#define DICTIONARY_END STRING_BUFFERS

/* A user word's header, at its address h: */
#define HEADER_LINK 0   /* the header before, 0 for the first */
#define HEADER_LENGTH 2 /* FLAG_IMMEDIATE and the name's length */
#define HEADER_NAME 3   /* the name in upper case */
#define FLAG_IMMEDIATE 0x80
#define LENGTH_MASK 0x1F
#define NAME_MAX 31
/* ... and its code field, at its execution token xt: */
#define CODE_KIND 0      /* one of the kinds below */
#define CODE_PARAMETER 1 /* a colon definition's first token; the cell of the others */
#define BODY_OFFSET 3    /* a CREATE word's data, after its does-part cell: >BODY */

#define KIND_COLON 0    /* the thread */
#define KIND_CREATE 1   /* does-part (unused), the data: pushes the data's address */
#define KIND_CONSTANT 2 /* the value */
#define KIND_DOES 3     /* as CREATE, then runs the does-part */
#define KIND_VALUE 4    /* the value, which TO changes */
#define KIND_DEFER 5    /* the token it runs, which IS changes */

/* ---- The buffers and stacks, 0xFC00-0xFFFF ---- */

#define DATA_CELLS 64
#define RETURN_CELLS 64
#define MARGIN 4 /* cells beyond each end, for a word that reads past one */
#define LINE_MAX 255

extern __xdata byte line[LINE_MAX]; /* the terminal input buffer */
extern __xdata cell data_stack[MARGIN + DATA_CELLS + MARGIN];
extern __xdata cell return_stack[MARGIN + RETURN_CELLS + MARGIN];

#define DATA_EMPTY (&data_stack[MARGIN + DATA_CELLS])
#define DATA_FULL (&data_stack[MARGIN])
#define RETURN_EMPTY (&return_stack[MARGIN + RETURN_CELLS])
#define RETURN_FULL (&return_stack[MARGIN])

/* ---- The registers ---- */

extern __xdata cell *__data sp; /* the top of the data stack; DATA_EMPTY when empty */
extern __xdata cell *__data rp; /* the top of the return stack */
extern __data cell ip;          /* the next cell of the running thread; 0: none */
extern __data cell w;           /* the word running */

#define T (sp[0])
#define N (sp[1])
#define DEPTH() ((cell)(DATA_EMPTY - sp))
#define DEPTH_BYTES() ((cell)DATA_EMPTY - (cell)sp) /* no division: the checks' */

/* The dictionary and the compiler's state. */
extern __xdata cell here;
extern __xdata cell latest;           /* the newest word that can be found */
extern __xdata cell pending;          /* the header of the colon definition being compiled */
extern __xdata cell defining;         /* where that definition began (HERE), 0: none */
extern __xdata cell compiling;        /* its execution token, for RECURSE */
extern __xdata cell *__xdata control; /* the data stack at its start */
extern __xdata cell dictionary_start;
extern __xdata cell base;  /* BASE */
extern __xdata cell state; /* STATE: TRUE_FLAG while compiling */

/* The input source: the line from the PC (source_id 0) or a string (EVALUATE, -1). */
extern __xdata cell source_address;
extern __xdata cell source_length;
extern __xdata cell to_in; /* >IN */
extern __xdata cell source_id;
extern __xdata cell token; /* the last name parsed: its address ... */
extern __xdata byte token_length;
extern __idata byte upper_name[NAME_MAX]; /* ... and the name in upper case */
extern __xdata cell number;               /* a number parsed or a quotient */
extern __xdata byte found_immediate;      /* the word find gave is immediate */

/* ---- Errors: the answer " NAME message" CR LF, then the next line ---- */

#define ERROR_UNKNOWN 0
#define ERROR_UNDERFLOW 1
#define ERROR_OVERFLOW 2
#define ERROR_ZERO 3
#define ERROR_FULL 4
#define ERROR_ABORT 5
#define ERROR_COMPILE_ONLY 6    /* a word that only compiles, interpreted */
#define ERROR_NAME_LONG 7       /* a new word's name over NAME_MAX */
#define ERROR_LINE_LONG 8       /* a line over LINE_MAX */
#define ERROR_RETURN_OVERFLOW 9 /* the return stack full */
#define ERROR_RETURN_UNDERFLOW 10
#define ERROR_ABORT_TEXT 11 /* ABORT" with its text, in thrown_text */
#define ERROR_STRUCTURE 12  /* a control word without the one it pairs with */
#define ERROR_UNCLOSED 13   /* ; with a control structure open */
#define ERROR_THROWN 14     /* THROW of a code of the program's own */
#define ERROR_NOT_SFR 15     /* SFR@ and the rest given an address below 0x80 */
#define ERRORS 16

/* The tags of the control structures a definition being compiled keeps on the data
 * stack, each under its value (forth_compile.c); error_tag is the one an error names. */
#define TAG_ORIG 1
#define TAG_DEST 2
#define TAG_DO 3
#define TAG_CASE 4
#define TAG_OF 5
extern __xdata byte error_tag;

void fail_with(byte why, __xdata byte by_token);
void fail(byte why);
void abort_with(cell message, __xdata byte length); /* ABORT" */
void throw_code(cell code);                         /* THROW: to the CATCH, or the answer */
void quit(void);                                    /* QUIT: the line ends as a good one */
void need(byte cells);                              /* fails unless the stack holds that many */

/* ---- The modules' words: each runs primitive w ---- */

void execute(cell xt);     /* forth_inner.c: runs a word to its end */
cell interpret_next(void); /* the source's next word to run, NOT_FOUND at its end */
void data_word(void);
void arithmetic_word(void);
void io_word(void);
void source_word(void);
void compiler_word(void);
void ports_word(void);
void except_word(void);
void cond_word(void);
void double_word(void) __reentrant;
void string_word(void) __reentrant;
void tools_word(void) __reentrant;
void locals_word(void);

/* ---- Helpers the modules share ---- */

/* forth_data.c */
void push(cell v);
cell pop(void);
void push_double(dcell d);
dcell pop_double(void);
void rpush(cell v);
cell rpop(void);
void move(cell from, cell to, cell length);

/* forth_except.c: the frame of the innermost CATCH on the return stack, 0: none */
extern __xdata cell handler;
void caught(cell code);              /* the machine as that CATCH found it, the code pushed */
extern __xdata cell *__xdata locals; /* the running word's locals (forth_locals.c) */
#ifndef IN_RAM
extern __xdata byte locals_count;      /* the locals of the definition being compiled */
void locals_forget(void);              /* none: a definition begins */
cell find_local(byte length);          /* of upper_name: P_LOCALNAME, or NOT_FOUND */
extern __xdata byte local_found;       /* its number */
#define HEAP_START (RAM_START + 0x100) /* the ROM's heap, before its dictionary */
#define HEAP_SIZE 0x1000
void heap_start(void);             /* and no substitution (forth_string.c) */
extern __xdata cell substitutions; /* REPLACES' newest record, in the heap */
cell heap_allocate(cell u);        /* the space, or 0 */
void heap_free(cell a);            /* a space heap_allocate gave */
#endif

/* forth_arith.c */
scell divide(sdcell a, scell b); /* floored: the quotient in number, the remainder back */

/* forth_io.c */
byte number_base(void); /* BASE, or 10 while BASE is no base */
void print_double(dcell d, __xdata byte is_signed, __xdata scell width);
void emit(byte c);
void text(const char __code *s);
void crlf(void);
void type(cell address, cell length);
void request_file(cell name, byte length, byte once);

/* forth_source.c */
void parse_name(void); /* token_length 0 at the source's end */
void parse_required(void);
byte token_is(const char __code *s); /* forth_cond.c: the name parsed last is s */
void parse(byte delimiter);
byte to_number(void);
byte digit_value(byte c); /* 0-35, 0xFF for no digit */
cell accept(cell buffer, cell max);
extern __xdata byte accept_lost;  /* accept dropped bytes past its max */
extern __xdata cell lines_read;   /* the lines accept read into the line */
extern __xdata cell number_high;  /* a double number's high cell ... */
extern __xdata byte number_cells; /* ... when to_number read one: 2 */

/* forth.c: the dictionary's search, and each primitive's entry of the table */
extern const byte __code takes[]; /* TAKES_IMMEDIATE and the bytes it takes */
#define NOT_FOUND 0xFFFF
cell find_name(cell address, byte length);
cell find_word(cell address, __xdata byte length); /* the locals first */
cell find_required(void);
cell code_field(cell header);
void type_word_name(cell xt);
void words(void);

/* forth_compile.c */
void say_structure(byte unclosed); /* the open or missing structure of error_tag */
cell header(__xdata byte kind);
void room(cell n);
void comma(cell v);
void comma_byte(byte b);
void compile_string(cell runtime, cell address, byte length); /* runtime, counted text */

#endif

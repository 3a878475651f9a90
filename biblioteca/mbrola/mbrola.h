/* libmbrola: a diphone synthesizer that turns phoneme lines into speech,
 * signed 16-bit mono samples at 16000 Hz by default.
 *
 * Input is text, one phoneme per line:
 *
 *     phoneme duration [position pitch]...
 *
 * duration in milliseconds (0 to 20000, digits with an optional fraction),
 * then pitch points: a position in percent of the phoneme's duration (0 to
 * 100, never before the previous point of the line) and a pitch in Hz (40 to
 * 1000). ";" begins a comment that runs to the end of the line; a line "#"
 * flushes, like flush_MBR; "_" is a pause. Lines end in LF (a CR before it
 * is ignored) and are at most 1024 bytes long.
 *
 * The pitch points of all lines make one melody, straight lines from point
 * to point across phonemes, flat before the first point and after the last
 * (the voice's own pitch when a text has none); a flush ends the melody.
 * Unvoiced sounds are spoken without pitch; a point written on one still
 * shapes the melody of the voiced sounds around it.
 *
 * Samples are ready as soon as no later phoneme can change them: a phoneme
 * is spoken once the next line is known (its end joins the next phoneme)
 * and the melody over it is known, or after a flush.
 *
 * All functions run in the caller's thread and keep one synthesizer per
 * process; none may be called from two threads at once.
 */
#ifndef MIRTALAN_MBROLA_H
#define MIRTALAN_MBROLA_H

#ifdef __cplusplus
extern "C" {
#endif

/* Sample types of readtype_MBR. */
#define MBR_LIN16 0 /* signed 16-bit linear */
#define MBR_LIN8 1  /* unsigned 8-bit linear, silence at 128 */
#define MBR_ULAW 2  /* 8-bit mu-law (G.711) */
#define MBR_ALAW 3  /* 8-bit A-law (G.711) */

/* Results of lastError_MBR. */
#define MBR_SEM_ERRO 0
#define MBR_ERRO_LINHA 1    /* a line could not be read: bad number, range, order, length */
#define MBR_ERRO_FONEMA 2   /* a phoneme the voice does not have */
#define MBR_ERRO_DIFONE 3   /* a pair of phonemes the voice has no diphone for */
#define MBR_ERRO_VOZ 4      /* the voice file is missing, truncated, corrupt or foreign */
#define MBR_ERRO_SEM_VOZ 5  /* called before a voice was opened */
#define MBR_ERRO_USO 6      /* a bad argument */
#define MBR_ERRO_INTERNO 7  /* the library failed inside (out of memory) */

/* No function lets an exception out. One that fails inside returns its
 * failure result (negative for init_MBR, init_rename_MBR, read_MBR,
 * readtype_MBR, getVersion_MBR and getDatabaseInfo_MBR; 0 for write_MBR and
 * flush_MBR; NULL for init_Phone) with MBR_ERRO_INTERNO, and the text not
 * yet spoken is dropped when it was one of the functions that take or
 * speak text. */

/* Opens the voice file at `database` (a path) and makes it the voice; 0 on
 * success, negative when the file cannot be read or is not a whole,
 * consistent voice of a version this library reads (lastError_MBR then says
 * MBR_ERRO_VOZ). Any earlier voice and everything pending are dropped; the
 * no-error flag, frequency and volume keep their values. */
int init_MBR(char* database);

/* init_MBR with phoneme names changed: `rename` and `clone` are lists of
 * pairs of names separated by blanks (either may be NULL or empty). A
 * rename pair "old new" makes the voice's phoneme old answer to new only; a
 * clone pair "old new" makes new one more name for the phoneme that old
 * names after the renames. A list with an odd count, a name the voice lacks
 * or two phonemes left with one name make the call fail, negative, with no
 * voice open. */
int init_rename_MBR(char* database, char* rename, char* clone);

/* Takes text holding any number of lines, whole or in pieces: an
 * unterminated last line waits for the rest of its text, or for
 * flush_MBR. A bad line is dropped with an error and the lines around it
 * are still taken. Returns 1 when every whole line was taken, 0 when one
 * was refused (lastError_MBR tells why), -1 without a voice. */
int write_MBR(char* lines);

/* Ends the text: a waiting unterminated line is taken, the last phoneme is
 * spoken followed by silence, and every sample becomes readable; the text
 * lasts exactly the sum of its durations (to the nearest sample). Returns
 * 1, 0 when the waiting line was refused, -1 without a voice. */
int flush_MBR(void);

/* Moves up to `wanted` ready samples, signed 16-bit, into `buffer` and
 * returns how many: 0 when none are ready, -1 (MBR_ERRO_USO) for a NULL
 * buffer or a negative count. */
int read_MBR(short* buffer, int wanted);

/* read_MBR in one of the MBR_* sample types: `wanted` samples of 2 bytes
 * (MBR_LIN16) or 1 byte (the others). -1 (MBR_ERRO_USO) for an unknown type. */
int readtype_MBR(void* buffer, int wanted, int type);

/* Drops the voice and everything pending. */
void close_MBR(void);

/* Drops every pending line, phoneme and sample, and clears the error; the
 * next text starts after silence with a new melody. Returns 0. */
int reset_MBR(void);

/* The error of the last write_MBR, flush_MBR, read_MBR, readtype_MBR or
 * init_MBR that failed, kept until the next write_MBR, flush_MBR,
 * reset_MBR or init_MBR begins; MBR_SEM_ERRO when none failed. */
int lastError_MBR(void);

/* Copies the text of the last error (empty when there is none) into
 * `buffer`, cut to size - 1 bytes and zero-terminated; returns the length
 * of the whole text. */
int lastErrorStr_MBR(char* buffer, int size);

/* With `on` non-zero, a missing diphone is spoken as silence of the same
 * length and is no error; with 0 (the default) the phoneme whose diphone
 * from the phoneme before is missing is refused with MBR_ERRO_DIFONE. A
 * phoneme the voice does not have is refused either way. */
void setNoError_MBR(int on);
int getNoError_MBR(void);

/* The output sample rate, 8000 to 48000 Hz, default 16000: samples are
 * converted from the voice's 16000 Hz by linear interpolation, so speech
 * keeps its durations and pitch at the new rate. Values out of range are
 * ignored. */
void setFreq_MBR(int freq);
int getFreq_MBR(void);

/* Every sample is multiplied by the ratio (0 to 16, default 1) and clipped
 * to the sample's range; other values are ignored. */
void setVolumeRatio_MBR(float ratio);
float getVolumeRatio_MBR(void);

/* Copies the library's version text into `buffer` (cut to size - 1 bytes,
 * zero-terminated); returns the whole text's length. */
int getVersion_MBR(char* buffer, int size);

/* Copies line `index` of the open voice's description into `buffer` (cut to
 * size - 1 bytes, zero-terminated) and returns its length; 0 with an empty
 * buffer past the last line, -1 without a voice. Line 0 names the voice;
 * the lines after it give its rate and pitch and its phonemes. */
int getDatabaseInfo_MBR(char* buffer, int size, int index);

/* The library has one parser, for the lines above, and never calls through
 * this pointer: NULL keeps that parser and is no error; anything else is
 * refused with MBR_ERRO_USO and changes nothing. */
void setParser_MBR(void* parser);

/* Phone objects are kept for callers that build phonemes in memory; no
 * function of this library takes one for synthesis, so they only hold what
 * they are given. init_Phone makes a phone of the name (at most 64 bytes)
 * and length in ms (0 to 20000), NULL for a bad name or length; reset_Phone
 * drops its pitch points; appendf0_Phone adds one (position 0 to 100, not
 * before the last one, pitch 40 to 1000 Hz, at most 32; others are
 * ignored); close_Phone frees it. NULL phones are ignored. */
void* init_Phone(const char* name, float length);
void reset_Phone(void* phone);
void close_Phone(void* phone);
void appendf0_Phone(void* phone, float pos, float freq);

#ifdef __cplusplus
}
#endif

#endif

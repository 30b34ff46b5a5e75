#!/usr/bin/env python3
"""Write the test corpus for `tarvik-cli extract`:  make_corpus.py OUTDIR

Writes 35 input files (mail messages, an mbox, two .b64 texts) and
OUTDIR/manifest.json, with the Python 3 standard library only.  Every run writes
the same bytes: contents come from a random.Random with a fixed seed.  The
manifest is a list of {"input": file in OUTDIR, "status": 0, or 3 when a part
is cut short, "files": [{"name", "sha256", "size"}, ...], "what": one line}.
"files" is exactly what `tarvik-cli extract -C OUT OUTDIR/<input>` must write
into an empty OUT, each input extracted on its own (order does not matter).
Parts count in file order, which decides part-N numbers and " (N)" suffixes;
a part cut short must give the bytes that decode before the cut.  Names follow
extract's rules: Content-Disposition filename, else Content-Type name, RFC 2231
and 2047 decoded; last path element only, control characters dropped, leading
"." made "_"; nameless non-text parts are part-N.<ext>; nameless text/plain and
text/html (the message text) are not written; a name used before gets " (1)",
" (2)"... before its last dot.  The Thunderbird, Outlook, Apple Mail, Gmail and
mutt messages are written by hand in those clients' header styles.
"""

import base64, binascii, hashlib, json, os, quopri, random, re, sys, urllib.parse
from email import encoders, policy
from email.message import EmailMessage
from email.mime.application import MIMEApplication
from email.mime.base import MIMEBase
from email.mime.image import MIMEImage
from email.mime.multipart import MIMEMultipart
from email.mime.text import MIMEText

RNG = random.Random(0x7A12F1C)
EXT = {"image/png": ".png", "image/jpeg": ".jpg", "image/gif": ".gif", "application/pdf": ".pdf",
       "application/zip": ".zip", "text/plain": ".txt", "text/html": ".html"}
LOREM = ("The figures for the third quarter are attached. Please check the totals before "
         "Friday; the board meets at ten. Thanks for the quick reply.")
SIZES = {"t": (1, 400), "s": (400, 6000), "m": (6000, 60000), "l": (150000, 300000)}
CTE64 = "\nContent-Transfer-Encoding: base64"

def blob(kind="s"):
    """Random bytes: t = tiny, s = small (most), m = medium, l = large (to ~300 KB)."""
    return RNG.randbytes(RNG.randint(*SIZES[kind]))

def text_blob(lines=40, utf8=True):
    """Random text lines (LF ends, one with trailing blanks) for text attachments."""
    words = ["alpha", "beta", "gamma", "=", "x=1", "tab\there", "100%", "end.", "--"]
    words += ["Grüße", "naïve", "€"] if utf8 else ["greetings"]
    out = [" ".join(RNG.choice(words) for _ in range(RNG.randint(0, 30))) for _ in range(lines)]
    out[3] += "   "
    return ("\n".join(out) + "\n").encode("utf-8")

def hexid(n, chars="0123456789abcdef"):
    return "".join(RNG.choice(chars) for _ in range(n))

def u8(s):
    """UTF-8 text as the one-char-per-byte str in which every mail is built."""
    return s.encode("utf-8").decode("latin-1")

def b64(data, width=76):
    s = base64.b64encode(data).decode()
    return "\n".join(s[i:i + width] for i in range(0, len(s), width))

def uu(data, name):
    lines = ["begin 644 " + name] + [binascii.b2a_uu(data[i:i + 45], backtick=True).decode()
                                     .rstrip("\n") for i in range(0, len(data), 45)]
    return "\n".join(lines + ["`", "end"])

def w2047(s, kind="B", charset="utf-8"):
    b = s.encode(charset)
    t = base64.b64encode(b).decode() if kind == "B" else "".join(
        chr(c) if c < 128 and chr(c).isalnum() else "_" if c == 32 else "=%02X" % c for c in b)
    return "=?%s?%s?%s?=" % (charset, kind, t)

def pct(s, charset="utf-8"):
    return urllib.parse.quote(s.encode(charset), safe="")

def c2231(param, s, width=50):
    """RFC 2231 continuations param*0*=UTF-8''...; param*1*=... (never splitting a %XX)."""
    e, pieces = pct(s), []
    while e:
        cut = min(width, len(e))
        if cut < len(e) and "%" in e[cut - 2:cut]:
            cut = e.rfind("%", 0, cut)
        pieces.append(e[:cut])
        e = e[cut:]
    return ";\n ".join("%s*%d*=%s%s" % (param, i, "UTF-8''" * (i == 0), p)
                       for i, p in enumerate(pieces))

def part(headers, body):
    return headers + "\n\n" + body

def multi(boundary, parts, preamble=""):
    return (preamble + "\n" if preamble else "") + "".join(
        "--%s\n%s\n" % (boundary, p) for p in parts) + "--%s--\n" % boundary

def mail(headers, body, crlf=False):
    s = headers + "\n\n" + body
    return (s.replace("\n", "\r\n") if crlf else s).encode("latin-1")

def safe(raw):
    """The name extract makes of a decoded name, or None for no name."""
    if raw is None:
        return None
    n = re.split(r"[/\\]", raw)[-1]
    n = "".join(ch for ch in n if ord(ch) >= 0x20 and ord(ch) != 0x7F)
    n = "_" + n[1:] if n.startswith(".") else n
    return None if n in ("", ".", "..") else n

class Case:
    """One input file and the files extract must write from it, in file order."""
    def __init__(self, name, what, status=0):
        self.input, self.what, self.status = name, what, status
        self.files, self.taken = [], set()

    def att(self, raw, ctype, data):
        """Record a written part (raw: decoded name before it is made safe); returns data."""
        name = safe(raw) or "part-%d%s" % (len(self.files) + 1, EXT.get(ctype, ".bin"))
        if name in self.taken:
            dot = name.rfind(".")
            stem, ext = (name[:dot], name[dot:]) if dot >= 0 else (name, "")
            k = 1
            while "%s (%d)%s" % (stem, k, ext) in self.taken:
                k += 1
            name = "%s (%d)%s" % (stem, k, ext)
        self.taken.add(name)
        self.files.append({"name": name, "sha256": hashlib.sha256(data).hexdigest(),
                           "size": len(data)})
        return data

    def b64part(self, headers, raw, ctype, data, width=76):
        """A base64 part; adds the Content-Transfer-Encoding line if headers lack one."""
        headers += "" if "Transfer-Encoding" in headers else CTE64
        return part(headers, b64(self.att(raw, ctype, data), width))

CASES = []

def case(name, what, status=0):
    """Register fn(c) -> bytes of the input file; c collects the expected files."""
    return lambda fn: CASES.append((Case(name, what, status), fn)) or fn

def plain(text=LOREM):
    return part("Content-Type: text/plain; charset=us-ascii", text + "\n")

def std(subject, ctype, frm="Anna Meier <anna@example.org>"):
    return ("From: %s\nTo: Tarvik Tests <tests@example.com>\nSubject: %s\nDate: Mon, 15 Jan 2024 "
            "10:04:33 +0100\nMessage-ID: <%s@example.org>\nMIME-Version: 1.0\nContent-Type: %s"
            % (frm, subject, hexid(16), ctype))

def mixed(subject, bd, parts, crlf=False):
    return mail(std(subject, 'multipart/mixed; boundary="%s"' % bd), multi(bd, parts), crlf)

def att_hdr(ctype, name, disp="attachment"):
    return 'Content-Type: %s; name="%s"\nContent-Disposition: %s; filename="%s"' % (
        ctype, name, disp, name)

# ------------------------------------------------------------------ Python's email package

def py_msg(m, subject):
    m["From"], m["To"], m["Subject"] = "py@example.org", "tests@example.com", subject
    return m

@case("python-default.eml", "EmailMessage.add_attachment: RFC 2231, folded 2231, 8bit text")
def py_default(c):
    m = py_msg(EmailMessage(), "Files")
    m.set_content("Here are the files.\n")
    long = "Ein sehr langer Dateiname mit Umlauten äöü und noch viel mehr Text darin.tar.gz"
    for name, mt, st, kind in [("Annual report 2023.pdf", "application", "pdf", "m"),
                               ("naïve café.png", "image", "png", "s"), (long, "application",
                               "gzip", "s"), ("dump.bin", "application", "octet-stream", "l")]:
        m.add_attachment(c.att(name, "", blob(kind)), maintype=mt, subtype=st, filename=name)
    notes = "First line.\nZweite Zeile mit Ümlaut.\n\nLast line.\n"
    c.att("notes.txt", "", notes.encode("utf-8"))
    m.add_attachment(notes, subtype="plain", filename="notes.txt")
    m.set_boundary("===============4711000000000000001==")
    return m.as_bytes()

def octet(data):
    p = MIMEBase("application", "octet-stream")
    p.set_payload(data)
    encoders.encode_base64(p)
    return p

@case("python-compat32.eml", "email.mime (compat32): CD names, CT-only name, 2231 iso-8859-1")
def py_compat32(c):
    m = py_msg(MIMEMultipart(boundary="===============4711000000000000002=="), "Old API")
    m.attach(MIMEText("Body text of the message.\n", "plain"))
    log = "2024-01-15 10:00 start\n2024-01-15 10:01 Fehler: Datei nicht gefunden\n"
    for fname, p in [("holiday photo.jpg", MIMEImage(c.att("holiday photo.jpg", "", blob("m")),
                                                     _subtype="jpeg")),
                     (("iso-8859-1", "", "Übersicht.zip"),
                      MIMEApplication(c.att("Übersicht.zip", "", blob("s")), "zip")),
                     ("measurements_2023-12.dat", octet(c.att("measurements_2023-12.dat", "",
                                                              blob("s")))),
                     (None, MIMEApplication(c.att("legacy.doc", "", blob("t")), "msword",
                                            name="legacy.doc")),
                     ("server.log", MIMEText(c.att("server.log", "", log.encode()).decode(),
                                             "plain", "utf-8"))]:
        if fname:
            p.add_header("Content-Disposition", "attachment", filename=fname)
        m.attach(p)
    return m.as_bytes()

@case("python-related-crlf.eml", "SMTP policy, CRLF: related in alternative, nameless GIF")
def py_related_crlf(c):
    m = py_msg(EmailMessage(policy=policy.SMTP), "Newsletter")
    m.set_content("Plain version.\n")
    m.add_alternative('<p>HTML <img src="cid:logo@x"> <img src="cid:dot@x"></p>\n', subtype="html")
    h = m.get_payload()[1]
    h.add_related(c.att("logo.png", "", blob("s")), "image", "png", cid="<logo@x>",
                  filename="logo.png")
    h.add_related(c.att(None, "image/gif", blob("t")), "image", "gif", cid="<dot@x>")
    m.add_attachment(c.att("agenda.pdf", "", blob("s")), maintype="application", subtype="pdf",
                     filename="agenda.pdf")
    for i, p in enumerate(p for p in m.walk() if p.is_multipart()):
        p.set_boundary("===============47110000000000001%d==" % i)
    return m.as_bytes(policy=policy.SMTP)

# ------------------------------------------------------------------ mail clients

def tb_head(subject):
    bd = "------------" + hexid(24, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789")
    return bd, ("Message-ID: <%s@example.org>\nDate: Tue, 9 Jan 2024 14:02:11 +0100\nMIME-Version: "
                "1.0\nUser-Agent: Mozilla Thunderbird\nContent-Language: de-DE\nTo: tests@example"
                ".com\nFrom: Jana Krause <jana@example.org>\nSubject: %s\nContent-Type: multipart/"
                'mixed; boundary="%s"' % (hexid(8), subject, bd))

TB_PRE = "This is a multi-part message in MIME format."
TB_TXT = "Content-Type: text/plain; charset=UTF-8; format=flowed\nContent-Transfer-Encoding: "

@case("thunderbird.eml", "Thunderbird, CRLF: 2231 continuations, names with spaces")
def thunderbird(c):
    bd, h = tb_head("Unterlagen")
    lng = "Übersicht über die Ergebnisse des zweiten Quartals 2024.pdf"
    shot = "Bildschirmfoto vom 2024-01-09 13-55-02.png"
    parts = [part(TB_TXT + "8bit", u8("Hallo, anbei die Unterlagen.\nGrüße\n")),
             c.b64part("Content-Type: application/pdf;\n " + c2231("name", lng) +
                       "\nContent-Disposition: attachment;\n " + c2231("filename", lng),
                       lng, "", blob("m"), 72),
             c.b64part(att_hdr("image/png", shot).replace("; filename", ";\n filename"), shot, "",
                       blob("s"), 72),
             c.b64part('Content-Type: application/vnd.oasis.opendocument.spreadsheet;\n name="Kost'
                       'en.ods"\nContent-Disposition: attachment; filename="Kosten.ods"',
                       "Kosten.ods", "", blob("s"), 72)]
    return mail(h, multi(bd, parts, TB_PRE), crlf=True)

def apple_head(subject, ctype, boundary):
    return ('From: Jonas Berg <jonas@example.net>\nContent-Type: %s;\n\tboundary="%s"\nMime-'
            "Version: 1.0 (Mac OS X Mail 16.0 \\(3774.300.61.1.2\\))\nSubject: %s\nDate: Sat, 3 "
            "Feb 2024 18:21:07 +0100\nMessage-Id: <%s@example.net>\nTo: tests@example.com\nX-"
            "Mailer: Apple Mail (2.3774.300.61.1.2)" % (ctype, boundary, subject, hexid(8).upper()))

def apple_att(c, disp, fname, ctype, name, raw, kind="s"):
    return c.b64part("Content-Disposition: %s;\n\t%s\nContent-Type: %s;\n\tx-unix-mode=0644;\n"
                     "\tname=%s" % (disp, fname, ctype, name), raw, ctype, blob(kind))

APPLE_TXT = "Content-Transfer-Encoding: 7bit\nContent-Type: text/plain;\n\tcharset=us-ascii"

def inner_mail(c, subject, names):
    """A whole Apple Mail message (for message/rfc822) with a text body and attachments."""
    bd = "Apple-Mail=_" + hexid(8).upper() + "-" + hexid(4).upper()
    parts = [part(APPLE_TXT, "Original text of %s.\n" % subject)] + [apple_att(
        c, "attachment", "filename=" + n, "application/octet-stream", '"%s"' % n, n) for n in names]
    return part(apple_head(subject, "multipart/mixed", bd), multi(bd, parts))

@case("forward-attached.eml", "Thunderbird forward: the .eml part is not written, its files are")
def thunderbird_forward(c):
    bd, h = tb_head("Fwd: Angebot")
    parts = [part(TB_TXT + "7bit", "See the forwarded mail.\n"),
             part(att_hdr("message/rfc822; charset=UTF-8", "Re Angebot.eml") + "\nContent-"
                  "Transfer-Encoding: 7bit", inner_mail(c, "Angebot", ["Angebot_2024-017.pdf",
                                                                      "Preisliste.xlsx"])),
             part(att_hdr("text/plain; charset=UTF-8", "Kommentar.txt") + "\nContent-Transfer-"
                  "Encoding: 7bit", c.att("Kommentar.txt", "", b"Bis Freitag.\nJana\n").decode())]
    return mail(h, multi(bd, parts, TB_PRE))

@case("forward-nested.eml", "message/rfc822 two deep; inner image001.png gets ' (1)'")
def nested_forward(c):
    ob, mb = "=_outer_" + hexid(10), "_004_DB9PR01MB" + hexid(12).upper() + "_"
    outer = [plain("Forwarding the whole thread."), c.b64part(
        att_hdr("image/png", "image001.png", "inline") + "\nContent-ID: <image001.png@01DA4711.0>",
        "image001.png", "", blob("t"))]
    middle = [part('Content-Type: text/plain; charset="us-ascii"\nContent-Transfer-Encoding: '
                   "quoted-printable", "Middle message text.=\n\n"),
              c.b64part(att_hdr("application/msword", "minutes.docx"), "minutes.docx", "", blob()),
              part("Content-Type: message/rfc822",
                   inner_mail(c, "Budget", ["image001.png", "budget.xlsx"]))]
    mid = part("From: Boss <boss@contoso.com>\nSubject: FW: Budget\nContent-Type: multipart/mixed;"
               '\n\tboundary="%s"\nMIME-Version: 1.0' % mb, multi(mb, middle))
    outer.append(part("Content-Type: message/rfc822\nContent-Disposition: attachment", mid))
    return mixed("Fwd: FW: Budget", ob, outer)

def ol_part(ctype, kind, name, data, extra=""):
    return part('Content-Type: %s;\n\tname="%s"\n%sContent-Disposition: %s; filename="%s"; size=%d;'
                '\n\tcreation-date="Tue, 10 Oct 2023 09:12:44 GMT";\n\tmodification-date="Tue, 10 '
                'Oct 2023 09:12:44 GMT"' % (ctype, name, extra, kind, name, len(data)) + CTE64,
                b64(data))

@case("outlook.eml", "Outlook, CRLF: inline image00N, 2047 B name folded in two words")
def outlook(c):
    b0, b3, b4 = ("_00%d_DB9PR01MB1234ABCD5678EF90prod_" % i for i in (0, 3, 4))
    alt = part('Content-Type: multipart/alternative;\n\tboundary="%s"' % b0, multi(b0, [
        part('Content-Type: text/plain; charset="utf-8"' + CTE64,
             b64("Hallo Team, die Zahlen für Q3 anbei.\r\n".encode("utf-8"))),
        part('Content-Type: text/html; charset="utf-8"' + CTE64,
             b64(b'<html><body><img src="cid:image001.png@01D9FB5E.1A2B3C40"></body></html>'))]))
    rel = [alt] + [ol_part(t, "inline", n, c.att(n, "", blob("t")), "Content-Description: %s\n"
                           "Content-ID: <%s@01D9FB5E.1A2B3C40>\n" % (n, n))
                   for n, t in (("image001.png", "image/png"), ("image002.jpg", "image/jpeg"))]
    xl, ppt = "Übersicht Umsätze Q3 – Entwurf.xlsx", "Q3 figures (final).pptx"
    w = w2047(xl[:17]) + "\n\t" + w2047(xl[17:])
    ox = "application/vnd.openxmlformats-officedocument."
    top = [part('Content-Type: multipart/related;\n\tboundary="%s";\n\ttype="multipart/alternative"'
                % b3, multi(b3, rel)),
           ol_part(ox + "spreadsheetml.sheet", "attachment", w, c.att(xl, "", blob("m")),
                   "Content-Description: %s\n" % w),
           ol_part(ox + "presentationml.presentation", "attachment", ppt, c.att(ppt, "", blob("l"))
                   )]
    h = ('From: "Meier, Anna" <anna.meier@contoso.com>\nTo: Team <team@contoso.com>\nSubject: Q3 '
         "figures\nThread-Topic: Q3 figures\nThread-Index: AdnX4kYb2c3dEfGhIjKlMn==\nDate: Tue, 10 "
         "Oct 2023 09:12:45 +0000\nMessage-ID:\n\t<DB9PR01MB1234ABCD@DB9PR01MB1234.eurprd01.prod."
         "outlook.com>\nAccept-Language: de-DE, en-US\nContent-Language: de-DE\nX-MS-Has-Attach: "
         'yes\nX-MS-TNEF-Correlator:\nContent-Type: multipart/mixed;\n\tboundary="%s"\n'
         "MIME-Version: 1.0" % b4)
    return mail(h, multi(b4, top), crlf=True)

@case("apple-mail.eml", "Apple Mail: bare filename, 2231 filename beside 2047 Q name")
def apple_mail(c):
    bd, g = "Apple-Mail=_5C1A2B3D-4E5F-6A7B-8C9D-0E1F2A3B4C5D", "Grüße aus München.jpg"
    parts = [part(APPLE_TXT, "Here are the photos.\n\n"),
             apple_att(c, "attachment", "filename=IMG_4821.HEIC", "image/heic", '"IMG_4821.HEIC"',
                       "IMG_4821.HEIC", "l"),
             apple_att(c, "attachment", "filename*=utf-8''" + pct(g), "image/jpeg",
                       '"%s"' % w2047(g, "Q"), g),
             apple_att(c, "attachment", 'filename="Notes.pages.zip"', "application/zip",
                       '"Notes.pages.zip"', "Notes.pages.zip")]
    return mail(apple_head("Photos", "multipart/mixed", bd), multi(bd, parts))

@case("apple-related.eml", "Apple Mail: related inside alternative, inline images")
def apple_related(c):
    ba, br, m = "Apple-Mail=_A1B2C3D4-0001", "Apple-Mail=_A1B2C3D4-0002", "Map of the venue.jpg"
    rel = [part("Content-Transfer-Encoding: quoted-printable\nContent-Type: text/html;\n\tcharset="
                'utf-8', '<html><body>Map:<img src=3D"cid:A1@home"></body></html>=\n\n'),
           apple_att(c, "inline", "filename=signature.png", "image/png", '"signature.png"',
                     "signature.png", "t"),
           apple_att(c, "inline", 'filename="%s"' % m, "image/jpeg", '"%s"' % m, m)]
    alt = [part(APPLE_TXT, "Map below.\n"), part('Content-Type: multipart/related;\n\ttype="text/'
                                                 'html";\n\tboundary="%s"' % br, multi(br, rel))]
    return mail(apple_head("Venue", "multipart/alternative", ba), multi(ba, alt))

@case("apple-fragments.eml", "Apple Mail: a PDF between text/html fragments")
def apple_fragments(c):
    ba, bm, t = "Apple-Mail=_F00D0001", "Apple-Mail=_F00D0002", "Ticket 2024-03-18 Berlin.pdf"
    frag = part("Content-Transfer-Encoding: 7bit\nContent-Type: text/html;\n\tcharset=us-ascii",
                "<html><body>See the ticket.<br></body></html>")
    mix = [frag, apple_att(c, "inline", 'filename="%s"' % t, "application/pdf", '"%s"' % t, t),
           frag]
    alt = [part(APPLE_TXT, "See the ticket.\n"),
           part('Content-Type: multipart/mixed;\n\tboundary="%s"' % bm, multi(bm, mix))]
    return mail(apple_head("Ticket", "multipart/alternative", ba), multi(ba, alt))

def gm_att(c, ctype, name, raw, data, disp="attachment", aid=None):
    aid = aid or "f_" + hexid(9, "abcdefghijklmnopqrstuvwxyz0123456789")
    return c.b64part(att_hdr(ctype, name, disp) + CTE64 + "\nContent-ID: <%s>\nX-Attachment-Id: %s"
                     % (aid, aid), raw, ctype, data)

def gm_head(subject, ctype, bd):
    return ("MIME-Version: 1.0\nDate: Wed, 6 Mar 2024 11:42:10 +0100\nMessage-ID: <CAF%s@mail.gmail"
            ".com>\nSubject: %s\nFrom: Lena Vogt <lena.vogt@gmail.com>\nTo: tests@example.com\n"
            'Content-Type: %s; boundary="%s"' % (hexid(20), subject, ctype, bd))

def gm_alt(b):
    return part('Content-Type: multipart/alternative; boundary="%s"' % b, multi(b, [
        part('Content-Type: text/plain; charset="UTF-8"', "Hi,\n\nsee attached.\n"),
        part('Content-Type: text/html; charset="UTF-8"',
             '<div dir="ltr">Hi,<div><br></div><div>see attached.</div></div>\n')]))

@case("gmail.eml", "Gmail: X-Attachment-Id, 2047 B UTF-8 names, text/csv")
def gmail(c):
    bm, ba, r = "0000000000004f1c2a0612ab34cd", "0000000000004f1c280612ab34cb", "Rechnung März.pdf"
    parts = [gm_alt(ba), gm_att(c, "application/pdf", w2047(r, "B", "UTF-8"), r, blob("s")),
             gm_att(c, "application/pdf", "contract_v2_signed.pdf", "contract_v2_signed.pdf",
                    blob("m")),
             gm_att(c, 'text/csv; charset="US-ASCII"', "data.csv", "data.csv", text_blob(30, 0))]
    return mail(gm_head("Rechnung", "multipart/mixed", bm), multi(bm, parts))

@case("gmail-inline.eml", "Gmail pasted images: image.png twice, a nameless JPEG")
def gmail_inline(c):
    br, ba = "000000000000e1f2a30612ab3501", "000000000000e1f2a20612ab3500"
    parts = [gm_alt(ba)] + [gm_att(c, "image/png", "image.png", "image.png", blob("s"), "inline",
                                   "ii_lt1a2b3c%d" % i) for i in (0, 1)]
    parts.append(c.b64part("Content-Type: image/jpeg" + CTE64 + "\nContent-ID: <p3.A1B2@example>",
                           None, "image/jpeg", blob("t")))
    return mail(gm_head("pics", "multipart/related", br), multi(br, parts))

@case("mutt.eml", "mutt: CD-only names, quoted-printable and 7bit text files")
def mutt(c):
    bd, cd = "Wq7kzVb3cGx5Tn2R", "\nContent-Disposition: attachment; filename"
    qtext = text_blob(60) + ("x" * 100 + "=end\n").encode()
    key = ("-----BEGIN PGP PUBLIC KEY BLOCK-----\n\n" + b64(blob("t"), 64) +
           "\n-----END PGP PUBLIC KEY BLOCK-----\n").encode()
    parts = [part("Content-Type: text/plain; charset=us-ascii\nContent-Disposition: inline",
                  "Logs attached.\n\n-- \nErik\n"),
             part('Content-Type: text/plain; charset=utf-8%s="dmesg-2024-01-15.txt"\nContent-'
                  "Transfer-Encoding: quoted-printable" % cd,
                  quopri.encodestring(c.att("dmesg-2024-01-15.txt", "", qtext)).decode()),
             c.b64part('Content-Type: application/x-tar%s="etc-backup.tar"' % cd, "etc-backup.tar",
                       "", blob("m")),
             part("Content-Type: application/pgp-keys%s*=utf-8''J%%C3%%B6rg%%27s%%20key.asc" % cd,
                  c.att("Jörg's key.asc", "", key).decode())]
    h = ("Date: Mon, 15 Jan 2024 10:04:33 +0100\nFrom: Erik <erik@example.org>\nTo: tests@example"
         ".com\nSubject: logs\nMessage-ID: <Zz3k8aB2cD1eF4gH@host.example.org>\nMIME-Version: 1.0\n"
         'Content-Type: multipart/mixed; boundary="%s"\nContent-Disposition: inline\nUser-Agent: '
         "Mutt/2.2.12 (2023-09-09)" % bd)
    return mail(h, multi(bd, parts))

# ------------------------------------------------------------------ names

def named(c, subject, rows):
    """A text body, then one base64 part per (headers, raw name, content type, data)."""
    return mixed(subject, "=_" + hexid(20), [plain("Test mail: %s." % subject)] + [
        c.b64part(h, raw, ct, d) for h, raw, ct, d in rows])

def oct_(disp):
    return "Content-Type: application/octet-stream\nContent-Disposition: attachment; " + disp

def simple(names, kind="t"):
    return [(oct_('filename="%s"' % n), n, "", blob(kind)) for n in names]

@case("name-sources.eml", "filename beats CT name; CT name only; CD only; inline")
def name_sources(c):
    return named(c, "name sources", [
        ('Content-Type: application/pdf; name="old-name.pdf"\nContent-Disposition: attachment; '
         'filename="new-name.pdf"', "new-name.pdf", "", blob("s")),
        ('Content-Type: application/msword; name="letter.doc"', "letter.doc", "", blob("s")),
        (oct_('filename="firmware.img"'), "firmware.img", "", blob("m")),
        ('Content-Type: image/svg+xml\nContent-Disposition: inline; filename="chart.svg"',
         "chart.svg", "", blob("t"))])

@case("rfc2231.eml", "RFC 2231: charsets, language, continuations (split in UTF-8)")
def rfc2231(c):
    return named(c, "rfc2231", [
        ("Content-Type: application/pdf\nContent-Disposition: attachment;\n filename*=iso-8859-1''"
         "r%E9sum%E9%20%28final%29.pdf", "résumé (final).pdf", "", blob("s")),
        ("Content-Type: text/plain; charset=utf-8\nContent-Disposition: attachment;\n filename*="
         "utf-8'de'Gr%C3%BC%C3%9Fe.txt", "Grüße.txt", "", text_blob(10)),
        ("Content-Type: application/vnd.oasis.opendocument.text\nContent-Disposition: attachment;"
         "\n filename*0*=utf-8''%C3;\n filename*1*=%9Cbersetzung%20Kapitel%201-3;\n filename*2*="
         ".odt", "Übersetzung Kapitel 1-3.odt", "", blob("s")),
        (oct_('\n filename*0="A rather long attachment name that ";\n filename*1="was split in '
              'two.txt"'), "A rather long attachment name that was split in two.txt", "",
         blob("t")),
        (oct_("filename*0*=utf-8''%E2%82%AC%20rates;\n filename*1=\"_2024-final.csv\""),
         "€ rates_2024-final.csv", "", blob("t")),
        ('Content-Type: application/zip; name="Ubersicht.zip"\nContent-Disposition: attachment;\n'
         " filename*=iso-8859-1''%DCbersicht.zip", "Übersicht.zip", "", blob("s"))])

@case("rfc2047.eml", "RFC 2047 B and Q (_ and =5F), two folded words, lower-case b")
def rfc2047(c):
    ru, tk = "Предложение.docx", "東京出張報告書 2024年1月.pdf"
    two = w2047(tk[:8]) + "\n " + w2047(tk[8:], "Q")
    return named(c, "rfc2047", [
        (att_hdr("application/msword", w2047(ru)), ru, "", blob("s")),
        (oct_('filename="=?iso-8859-1?Q?Pr=E4sentation_Q4.pptx?="'), "Präsentation Q4.pptx", "",
         blob("s")),
        (oct_('filename="=?iso-8859-1?Q?budget=5F2024=5Ffinal.xlsx?="'), "budget_2024_final.xlsx",
         "", blob("t")),
        ('Content-Type: application/pdf; name="%s"' % two, tk, "", blob("m")),
        (oct_('filename="=?UTF-8?b?%s?="' % base64.b64encode("Ärger.txt".encode()).decode()),
         "Ärger.txt", "", blob("t"))])

@case("folded-params.eml", "folds between params, in a quoted name, after ':' and '='")
def folded(c):
    return named(c, "folding", [
        ('Content-Type: application/octet-stream;\n\tname="quarterly-data.csv"\nContent-Dispositio'
         'n: attachment;\n\tfilename="quarterly-data.csv"', "quarterly-data.csv", "", blob("s")),
        (oct_('filename="a very long file name that\n wraps onto the next line.dat"'),
         "a very long file name that wraps onto the next line.dat", "", blob("s")),
        ('Content-Type: application/pdf\nContent-Disposition:\n attachment;\n filename=\n "split '
         'after equals.pdf"', "split after equals.pdf", "", blob("t")),
        ('Content-Type: image/png;\n name="chart.png";\n x-unix-mode=0644\nContent-Disposition: '
         'inline;\n\tfilename="chart.png";\n\tsize=1234', "chart.png", "", blob("t"))])

@case("odd-names.eml", "spaces, underscores, dots, brackets, quoted ; and =, raw UTF-8")
def odd_names(c):
    n = "Überweisung Nr. 4711 – 2024.pdf"
    return named(c, "odd names", simple([
        "my  file   with spaces.txt", "__init___backup__.py", "backup.2024-01-15.tar.gz",
        "Meeting notes (draft) [v2].docx", "report; final=yes.txt", "a'b`c~d!e#f$g&h.bin"]) + [
        (oct_('filename="%s"' % u8(n)), n, "", blob("s"))])

@case("duplicates.eml", "duplicate names, a literal 'photo (1).jpg', several dots")
def duplicates(c):
    return named(c, "duplicates", simple([
        "photo.jpg", "photo (1).jpg", "photo.jpg", "archive.tar.gz", "archive.tar.gz", "README",
        "README", "report.pdf"]) + [(oct_("filename*=utf-8''report.pdf"), "report.pdf", "",
                                     blob("t"))])

@case("path-names.eml", "paths (/, \\, in 2231 and 2047); 'uploads/' is no name")
def paths(c):
    win, cp = w2047("..\\..\\Windows\\system.ini"), 'C:\\\\Users\\\\x\\\\report.pdf'
    return named(c, "paths", [
        (oct_('filename="../../etc/passwd"'), "../../etc/passwd", "", blob("t")),
        (att_hdr("application/pdf", cp), "C:\\Users\\x\\report.pdf", "", blob("s")),
        (oct_("filename*=utf-8''..%2F..%2F.ssh%2Fauthorized_keys"), "../../.ssh/authorized_keys",
         "", blob("t")),
        (oct_('filename="%s"' % win), "..\\..\\Windows\\system.ini", "", blob("t")),
        ('Content-Type: application/zip\nContent-Disposition: attachment; filename="uploads/"',
         None, "application/zip", blob("s"))])

@case("dot-names.eml", "leading '.': .htaccess, ../.profile, .env twice")
def dot_names(c):
    return named(c, "dot names", simple([".htaccess", "../.profile", ".env", ".env"]))

@case("control-chars.eml", "control characters dropped; a controls-only name is part-N")
def control_chars(c):
    return named(c, "controls", [
        (oct_("filename*=utf-8''bad%01na%09me%7F.txt"), "bad\x01na\tme\x7f.txt", "", blob("t")),
        (oct_('filename="=?utf-8?Q?evil=07=0D=0Aname=2Esh?="'), "evil\x07\r\nname.sh", "",
         blob("t")),
        ("Content-Type: application/x-msdownload\nContent-Disposition: attachment; filename*=utf-8"
         "''%01%02%03", "\x01\x02\x03", "application/x-msdownload", blob("t"))])

# ------------------------------------------------------------------ encodings and layouts

@case("three.mbox", "mbox of 3, >From quoting, name clash and part-N across messages")
def mbox(c):
    mins = b"Minutes of the meeting\nFrom now on we meet on Mondays.\nEnd.\n"
    pdf = lambda: c.b64part(att_hdr("application/pdf", "invoice.pdf"), "invoice.pdf", "", blob())
    msgs = [mixed("Invoice", "=_mbox_1", [plain("Invoice attached.\nFrom the desk of A."), pdf()]),
            mixed("Minutes", "=_mbox_2", [plain("See minutes."), part(
                att_hdr("text/plain; charset=us-ascii", "minutes.txt") + "\nContent-Transfer-"
                "Encoding: 7bit", c.att("minutes.txt", "", mins).decode())]),
            mixed("Invoice again", "=_mbox_3", [plain("Corrected invoice, and the logo."), pdf(),
                                                c.b64part("Content-Type: image/png", None,
                                                          "image/png", blob("t"))])]
    return b"".join(b"From anna@example.org Mon Jan 15 09:3%d:00 2024\n" % i +
                    re.sub(rb"(?m)^(>*From )", rb">\1", m) + b"\n" for i, m in enumerate(msgs))

@case("uuencode-part.eml", "a Content-Transfer-Encoding: x-uuencode part")
def uu_part(c):
    d = c.att("legacy.zip", "", blob("s"))
    return mixed("uu", "=_uu", [plain("Old client."), part(
        'Content-Type: application/octet-stream; name="legacy.zip"\nContent-Transfer-Encoding: '
        "x-uuencode", uu(d, "legacy.zip") + "\n")])

@case("uuencode-body.eml", "two uuencoded blocks inside a plain text body")
def uu_body(c):
    a, b = c.att("old_scan.gif", "", blob("s")), c.att("tables.dat", "", blob("t"))
    return mail(std("uuencoded", "text/plain; charset=us-ascii"), "Hi,\n\nhere is the scan:\n\n%s"
                "\n\nand the tables:\n\n%s\n\nbye\n" % (uu(a, "old_scan.gif"), uu(b, "tables.dat")))

@case("truncated.eml", "cut off inside base64, no end boundary: bytes before the cut", status=3)
def truncated(c):
    full, cut, bd = blob("s"), blob("m"), "=_trunc"
    lines = b64(cut).split("\n")
    n = len(lines) // 2                               # full lines kept, then 40 symbols
    c.att("complete.bin", "", full)
    c.att("partial.bin", "", cut[:(n * 76 + 40) // 4 * 3])
    oct_h = 'Content-Type: application/octet-stream; name="%s"' + CTE64
    body = multi(bd, [plain(), part(oct_h % "complete.bin", b64(full))])
    body = body[:-len("--%s--\n" % bd)] + "--%s\n" % bd + part(
        oct_h % "partial.bin", "\n".join(lines[:n] + [lines[n][:40]]))
    return mail(std("cut", 'multipart/mixed; boundary="%s"' % bd), body)

SAME = []

def line_ends(c, crlf):
    SAME.append(SAME[0] if SAME else blob("m"))
    return mixed("line ends", "=_lines", [plain("Same mail, other line ends."), c.b64part(
        att_hdr("image/jpeg", "same.jpg"), "same.jpg", "", SAME[0])], crlf)

case("line-ends-crlf.eml", "CR LF line ends (same mail as line-ends-lf.eml)")(
    lambda c: line_ends(c, True))
case("line-ends-lf.eml", "LF line ends (same mail as line-ends-crlf.eml)")(
    lambda c: line_ends(c, False))

@case("encodings.eml", "7bit, 8bit, binary, no CTE, upper-case BASE64")
def encodings(c):
    raw = bytes(b for b in blob("s") if b not in (10, 13))
    hdr = 'Content-Type: %s\nContent-Disposition: attachment; filename="%s"'
    parts = [plain()]
    for ct, n, cte, d in [("text/plain; charset=us-ascii", "seven.txt", "7bit", text_blob(20, 0)),
                          ("text/plain; charset=utf-8", "eight.txt", "8bit", text_blob(20)),
                          ("application/octet-stream", "raw.bin", "binary", raw),
                          ("application/x-sh", "install.sh", None, b"#!/bin/sh\necho hello\n")]:
        h = hdr % (ct, n) + ("\nContent-Transfer-Encoding: " + cte if cte else "")
        parts.append(part(h, c.att(n, "", d).decode("latin-1")))
    parts.append(c.b64part(hdr % ("application/pdf", "upper.pdf") + "\nContent-Transfer-Encoding:"
                           " BASE64", "upper.pdf", "", blob("s")))
    return mixed("encodings", "=_enc", parts)

@case("tiny-sizes.eml", "attachments of 0, 1, 2 and 3 bytes")
def tiny(c):
    return named(c, "tiny", [(oct_('filename="%s"' % n), n, "", RNG.randbytes(k)) for k, n in
                             enumerate(("empty.dat", "one.bin", "two.bin", "three.bin"))])

@case("base64-styles.eml", "base64 lines of 64, one unbroken line, empty line at the end")
def b64_styles(c):
    a, b, d = blob("s"), blob("m"), blob("s")
    return mixed("styles", "=_styles", [
        plain(), part(oct_('filename="w64.bin"') + "\nContent-Transfer-Encoding: Base64",
                      b64(c.att("w64.bin", "", a), 64)),
        part(oct_('filename="oneline.bin"') + CTE64,
             base64.b64encode(c.att("oneline.bin", "", b)).decode()),
        part(oct_('filename="blankline.bin"') + CTE64, b64(c.att("blankline.bin", "", d)) + "\n")])

@case("single-part-nameless.eml", "the whole message is one nameless PDF: part-1.pdf")
def single_nameless(c):
    d = c.att(None, "application/pdf", blob("s"))
    return mail(std("Fax", "application/pdf" + CTE64, "Fax <fax@example.org>"), b64(d) + "\n")

@case("no-attachments.eml", "text and HTML alternative only: nothing written")
def no_attachments(c):
    return mail(std("Hello", 'multipart/alternative; boundary="=_alt"'), multi("=_alt", [
        plain(), part("Content-Type: text/html; charset=us-ascii", "<p>%s</p>\n" % LOREM)]))

@case("REPORT.b64", "Tarvik's own encoded format: the file named in line 1")
def tarvik_own(c):
    s = base64.b64encode(c.att("REPORT.DOC", "", blob("m"))).decode()
    lines = ["Content-Type: text/plain; charset=US-ASCII; name=REPORT.DOC",
             "Content-transfer-encoding: base64", ""] + [s[i:i + 60] for i in range(0, len(s), 60)]
    return ("\r\n".join(lines) + "\r\n").encode()

@case("blob.b64", "bare Base64 text, no header: gives 'blob'")
def bare_b64(c):
    return (b64(c.att("blob", "", blob("s"))) + "\n").encode()

def main(argv):
    if len(argv) != 2:
        sys.stderr.write("usage: make_corpus.py OUTDIR\n")
        return 2
    os.makedirs(argv[1], exist_ok=True)
    manifest = []
    for c, fn in CASES:
        with open(os.path.join(argv[1], c.input), "wb") as f:
            f.write(fn(c))
        manifest.append({"input": c.input, "status": c.status, "files": c.files, "what": c.what})
    with open(os.path.join(argv[1], "manifest.json"), "w", encoding="ascii") as f:
        json.dump(manifest, f, indent=1)
        f.write("\n")
    print("%d inputs, %d files" % (len(manifest), sum(len(m["files"]) for m in manifest)))
    return 0

if __name__ == "__main__":
    sys.exit(main(sys.argv))

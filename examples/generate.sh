#!/usr/bin/env bash
# Writes the bundled example: WORDSNIP.DAT, the bulletin-board capture
# bbs.cap and the mail digest mail.txt, in code page 437 with CR LF line ends.
# The text below is UTF-8 for readability; iconv turns it into code page 437.
# The output is the same on every run; the files themselves are committed, so
# this script is only needed to change them.
#   bash examples/generate.sh
set -euo pipefail
cd "$(dirname "$0")"
export LC_ALL=C

# UTF-8 lines on stdin -> code page 437 with CR LF line ends.
to_dos() { iconv -f UTF-8 -t CP437 | sed 's/$/\r/'; }

rule=$(printf '─%.0s' {1..72})

# msg NUMBER DATE FROM TO SUBJECT, body lines on stdin.
msg() {
  printf 'Msg #%-5s of 1042   Conf: (3) Chit-Chat             Date: %s\n' "$1" "$2"
  printf 'From: %s\n' "$3"
  printf 'To:   %s\n' "$4"
  printf 'Subj: %s\n' "$5"
  printf '%s\n' "$rule"
  cat
  printf -- '--- End of message\n'
  printf '\n[R]eply, [N]ext, [Q]uit? N\n\n'
}

signature() {
  cat <<'SIG'
╔══════════════════════════════════╗
║  THE DARK ROOM BBS  (555) 0142   ║
║  2400/9600 baud  24 hours a day  ║
╚══════════════════════════════════╝
SIG
}

write_capture() {
  cat <<'HEAD'
ProComm capture started 03-14-94 19:01
Welcome back to THE DARK ROOM BBS!  You are caller #18213.
Reading Conf (3) Chit-Chat, new messages only.

HEAD

  msg 1001 "03-12-94 18:22" "JOHN SMITH" "ALL" "New modem finally works" <<'EOF'
After three weeks of fiddling the new 14.4 modem connects at full
speed.  Thanks to Lee for the init string: AT&F&C1&D2S0=0.
The trick was the flow control, not the cable.
EOF

  msg 1002 "03-12-94 20:05" "MARY KAY OKAFOR" "JOHN SMITH" "Re: New modem finally works" <<'EOF'
 JS> The trick was the flow control, not the cable.

Glad it works.  Mine still drops the line whenever somebody picks up
the phone upstairs.  Is there a setting for that?
EOF

  msg 1003 "03-12-94 21:40" "DAVE PRICE" "ALL" "Trip to the Leeds meetup" <<'EOF'
Anyone going to the user group meetup near Leeds next month?  Old
Smithers from the radio club has room for three more in his van.
We leave Saturday at 7 from the Bakersfield Diner parking lot.
EOF

  {
    cat <<'EOF'
1. No pirated software in the file areas.  Ever.
2. Keep the language clean in the public conferences.
3. One account per person.  Double accounts get deleted.
4. Download ratio is 1:5 for new users, 1:10 after a month.
Thank you all for making this board what it is.

EOF
    signature
  } | msg 1004 "03-13-94 08:15" "SYSOP" "ALL" "Board rules (please read)"

  msg 1005 "03-13-94 09:30" "René Dubois" "ALL" "Café night on Friday" <<'EOF'
Bonjour à tous!  The café on Main Street has a table for us on
Friday at eight.  Crème brûlée is on the house for the first ten.
A bientôt, René
EOF

  msg 1006 "03-13-94 11:02" "ANNA KOWALSKI" "ALL" "Kowalski family reunion" <<'EOF'
If anyone has old photos from the 1978 picnic at the lake, please
upload them to file area 7.  GIF or PCX, anything works.
EOF

  msg 1007 "03-13-94 12:44" "TOM BAKER" "ALL" "Sourdough starter" <<'EOF'
I have too much sourdough starter again.  The baker down the street
gave me his recipe and now I have a jar that grows every night.
Bring a jar to the Friday café meeting and take some home.
EOF

  msg 1008 "03-13-94 14:10" "LINDA CHENEY" "ALL" "Election for co-sysop" <<'EOF'
Voting for the new co-sysop closes on Sunday.  Use the V command
from the main menu.  Candidates are listed in bulletin 4.
EOF

  msg 1009 "03-13-94 15:27" "JO ANN MILLER" "ALL" "Quilting group" <<'EOF'
The quilting group meets on Tuesdays again, now in the library.
Bring your own fabric; the library has two machines we may use.
EOF

  msg 1010 "03-13-94 16:00" "SYSOP" "ALL" "New uploads this week" < <(
    echo "Here is the complete list of this week's uploads to file area 2."
    echo "Most of them were uploaded by Wei Chen, thanks a lot!"
    echo
    for i in $(seq 1 250); do
      printf 'UTIL%04d.ZIP  %7d  %02d-%02d-94  Utility collection, disk %d of 250\n' \
        "$i" $(( (i * 7919) % 900000 + 10000 )) $(( i % 3 + 1 )) $(( i % 28 + 1 )) "$i"
    done
    echo "That is all for this week."
  )

  msg 1011 "03-13-94 17:45" "Karl Müller" "ALL" "Grüße aus München" <<'EOF'
Greetings from München!  My brother-in-law brought me a German
keyboard, so now I can finally type ä, ö, ü and ß on this board.
EOF

  msg 1012 "03-13-94 19:12" "PAT O'SMITH" "KARL MULLER" "Re: Grüße aus München" <<'EOF'
 KM> so now I can finally type ä, ö, ü and ß on this board.

Does the board software show them right for you?  On my screen they
come out fine, but the message editor beeps at them.
EOF

  msg 1013 "03-13-94 20:30" "SMITH2" "ALL" "Two accounts, same name" <<'EOF'
Yes, I am a different Smith.  The sysop gave me this handle because
the other one was taken.  No relation, as far as we know.
EOF

  msg 1014 "03-13-94 21:05" "GREG HOLT" "SYSOP" "Re: Board rules (please read)" <<'EOF'
 SY> 4. Download ratio is 1:5 for new users, 1:10 after a month.

Could the ratio be waived for the shareware area?  Most of it is
free to copy anyway.
EOF

  msg 1015 "03-14-94 07:50" "ERIC JOHNSON" "ALL" "Johnsonville swap meet" <<'EOF'
The computer swap meet in Johnsonville is on the 26th.  I am
selling two 5.25" drives and a Hercules card.  Make me an offer.
EOF

  msg 1016 "03-14-94 08:33" "DAVE PRICE" "ALL" "Re: Trip to the Leeds meetup" <<'EOF'
Update: Smithers' van is full now.  Lee said he would drive as well,
so there are four more seats.  Leave a message here if you want one.
EOF

  msg 1017 "03-14-94 09:10" "MIKE VAN DYKE" "ALL" "Looking for a 2400 baud modem" <<'EOF'
My nephew needs an old 2400 baud modem for his first BBS.  External
would be best, his machine has no free slot.
EOF

  msg 1018 "03-14-94 10:02" "SUE PARK" "ALL" "Art club" <<'EOF'
The art club paints landscapes this month.  Bring burnt umber and
van dyke brown; the club has the rest.  Thanks to Jo
Ann for the easels!
EOF

  msg 1019 "03-14-94 10:48" "BOB ADAMS" "ALL" "Weather" <<'EOF'
Snow again tonight, they say up to a foot.  If the power goes out
the board will be down until it comes back, so do not worry.
EOF

  msg 1020 "03-14-94 11:30" "Hannah Lee" "ALL" "Chess tournament" <<'EOF'
The door game chess tournament starts Monday.  Sign up in the
Games menu.  Last year's winner, Chen, is defending the title.
EOF

  msg 1021 "03-14-94 12:15" "FRANK OWENS" "ALL" "Printer for sale" <<'EOF'
Epson dot matrix, 9 pin, with a box of tractor paper.  Works fine,
just too loud for the apartment.  $40 or best offer.
EOF

  msg 1022 "03-14-94 13:01" "JOHN SMITH" "MARY KAY OKAFOR" "Re: New modem finally works" <<'EOF'
 MK> Is there a setting for that?

Not in the modem.  You need a separate line, or a line sharing box
from the electronics shop.  About $30.
EOF

  msg 1023 "03-14-94 13:40" "PETRA NOVAK" "ALL" "Lost: blue umbrella" <<'EOF'
Left a blue umbrella at the café on Friday.  If anyone picked it
up, please leave me a message.
EOF

  {
    cat <<'EOF'
The board will be down on Sunday from 2 to 4 in the morning while
the new hard disk goes in.  Messages entered before that are safe.

EOF
    signature
  } | msg 1024 "03-14-94 14:22" "SYSOP" "ALL" "Downtime on Sunday"

  msg 1025 "03-14-94 15:05" "WEI CHEN" "ALL" "Re: New uploads this week" <<'EOF'
You are welcome.  More next week: a collection of fonts for the
laser printers and the new version of the offline reader.
EOF

  msg 1026 "03-14-94 15:50" "OLGA PETROV" "ALL" "Russian language area" <<'EOF'
Is there interest in a conference for Russian speakers?  Reply here
so the sysop can count us.
EOF

  msg 1027 "03-14-94 16:31" "TOM BAKER" "René Dubois" "Re: Café night on Friday" <<'EOF'
 RD> Crème brûlée is on the house for the first ten.

Count me in.  I will bring the sourdough for everybody.
EOF

  msg 1028 "03-14-94 17:09" "KEN LEEMAN" "ALL" "Baseball cards" <<'EOF'
Trading baseball cards, 1960s and 1970s.  Have doubles of most
of the 1975 set.  Looking for a Johnsonville Giants team card.
EOF

  msg 1029 "03-14-94 17:48" "ANNA KOWALSKI" "SUE PARK" "Re: Art club" <<'EOF'
 SP> The art club paints landscapes this month.

Can beginners join?  I have not painted since school.
EOF

  msg 1030 "03-14-94 18:20" "NICK SMITHSON" "ALL" "Fishing report" <<'EOF'
Ice is still thick on the north end of the lake.  Caught nothing
but a cold.
EOF

  msg 1031 "03-14-94 18:55" "SYSOP" "ALL" "Welcome, new users" <<'EOF'
Please welcome Ann Lee, Mark Shaw and Kim Baker to the board.
Say hello in the Chit-Chat conference!
EOF

  msg 1032 "03-14-94 19:30" "GREG HOLT" "ALL" "Modem noise" <<'EOF'
Does anybody else hear clicking on the line when the board answers?
It started after the storm.
EOF
}

write_capture_tail() {
  cat <<'TAIL'
End of new messages in Conf (3) Chit-Chat.
ProComm capture closed 03-14-94 19:40
TAIL
}

{ write_capture; write_capture_tail; } | to_dos >bbs.cap
# A capture from a DOS program ends with the end-of-file mark.
printf '\032' >>bbs.cap

# digest NUMBER FROM DATE SUBJECT, body lines on stdin.
digest() {
  printf 'Message %s\n' "$1"
  printf 'From: %s\n' "$2"
  printf 'Date: %s\n' "$3"
  printf 'Subject: %s\n' "$4"
  echo
  cat
  printf -- '------------------------------\n\n'
}

{
  echo "Quilters' Mailing List Digest, Volume 4, Issue 11"
  echo
  digest 1 "Jo Ann Miller <jmiller@lib.example.org>" "Mon, 14 Mar 1994 08:02" "Tuesday meetings" <<'EOF'
We are back in the library on Tuesdays.  The room has two sewing
machines that members may use.
EOF
  digest 2 "Kim Baker <kbaker@example.com>" "Mon, 14 Mar 1994 09:40" "Re: Tuesday meetings" <<'EOF'
Great news.  Can I bring my daughter?  She is twelve.
EOF
  digest 3 "Olga Petrov <olga@example.net>" "Mon, 14 Mar 1994 11:15" "Fabric sale" <<'EOF'
The fabric shop on Elm Street has 30% off cotton this week.
EOF
  digest 4 "Jo Ann Miller <jmiller@lib.example.org>" "Mon, 14 Mar 1994 12:30" "Re: Tuesday meetings" <<'EOF'
Of course, everybody is welcome.  Mary Kay has spare needles.
EOF
  digest 5 "Hannah Fischer <hf@example.de>" "Mon, 14 Mar 1994 14:00" "Pattern from Zürich" <<'EOF'
I found the pattern Karl Müller asked about last month in a shop
in Zürich.  I will scan it for the list.
EOF
} | to_dos >mail.txt

to_dos >WORDSNIP.DAT <<'EOF'
CAP MSG
Msg #
Subj:
--- End of message
TXT
Message
Subject:
------------------------------
~~
Smith
JOHNSON
Lee
Jo Ann
mary kay
Müller
René
Kowalski
van Dyke
Okafor
Chen
Baker
EOF

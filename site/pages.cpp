// SPDX-License-Identifier: MIT
#include "pages.h"

#include "text.h"

#include <ctime>

namespace zunt::site {
namespace {

// The page's first eight lines. They are kept to exactly eight so that the user
// page's welcome line is the ninth; "<!DOCTYPE html><html><head>" share one line
// so that a browser's re-serialised copy of the page keeps the same line breaks.
std::string head(std::string_view title, std::string_view bodyClass) {
    // The title is converted but not escaped, so callers pass fixed text or a number, not
    // something a user typed. Each append ends in one line break; adding or joining lines here
    // moves the welcome line of userPage().
    std::string out;
    out += "<!DOCTYPE html><html lang=\"en\"><head>\n";                                  // 1
    out += "<meta charset=\"windows-1251\">\n";                                          // 2
    out += "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"; // 3
    out += "<title>" + cp1251(title) + "</title>\n";                                     // 4
    out += "<link rel=\"stylesheet\" href=\"/site.css\">\n";                             // 5
    out += "</head>\n";                                                                  // 6
    out += "<body class=\"" + std::string(bodyClass) + "\">\n";                          // 7
    out += "<main class=\"sheet\">\n";                                                   // 8
    return out;
}

// Closes the main, body and html elements that head() opened, so it must come last. A page without
// these links, such as statsPage() or receivedPage(), writes the three closing tags itself.
std::string foot() {
    return cp1251("<p class=\"foot\"><a href=\"/\">ZUNT</a> · <a href=\"/app/stats.php\">Top "
                  "list</a> · <a href=\"/book.php\">Feedback</a> · <a "
                  "href=\"/designer.php\">Designer</a></p>\n</main>\n</body>\n</html>\n");
}

// "English / Bulgarian" with the Bulgarian half marked for its language.
std::string both(std::string_view english, std::string_view bulgarian) {
    // Takes UTF-8 and returns Windows-1251 bytes, so the result must not go through cp1251()
    // again. Neither half is escaped: pass text that is valid as HTML. The slash between the
    // halves is not in the markup; the style sheet adds it before .bg.
    return cp1251(english) + " <span class=\"bg\" lang=\"bg\">" + cp1251(bulgarian) + "</span>";
}

// The day of a time stamp, "2026-12-21" (UTC).
std::string day(long long seconds) {
    // Cut by UTC days, not by the reader's time zone: 86399 is still 1970-01-01 and 86400 is
    // 1970-01-02.
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    // The _r form fills the caller's own tm. Pages may be built on several threads at once, and
    // plain gmtime() would have them share one static result.
    gmtime_r(&t, &tm);
    // A date with a four-digit year takes 11 bytes with its terminator.
    char buffer[16];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%d", &tm);
    return buffer;
}

// Builds a label and its input, tied together by id, so an id must occur once per page. The form
// name may repeat: loginPage() has two inputs named "name", with the ids signin-name and
// register-name. Of the arguments only value is escaped; the others are fixed text from the
// callers, and extra is a run of ready-made attributes.
std::string field(std::string_view id, std::string_view label, std::string_view labelBg,
                  std::string_view type, std::string_view name, std::string_view value,
                  std::string_view extra) {
    std::string out = "<label for=\"" + std::string(id) + "\">" + both(label, labelBg) +
                      "</label>\n<input id=\"" + std::string(id) + "\" type=\"" +
                      std::string(type) + "\" name=\"" + std::string(name) + "\"";
    // An empty value leaves the attribute out. The password fields rely on this: they pass {}, so
    // a typed password is not sent back in the page.
    if (!value.empty()) {
        out += " value=\"" + htmlEscape(value) + "\"";
    }
    out += " " + std::string(extra) + " required>\n";
    return out;
}

} // namespace

// A hidden input, which has to stand between the form tags to be sent along. The sign-in, sign-out
// and feedback forms all include it.
std::string csrfField(std::string_view csrf) {
    return "<input type=\"hidden\" name=\"csrf\" value=\"" + htmlEscape(csrf) + "\">\n";
}

// Takes no data, so the page is the same for each visitor.
std::string indexPage() {
    std::string out = head("ZUNT", "index");
    out += "<h1>ZUNT</h1>\n";
    out +=
        "<p class=\"lead\">" +
        both("The word-guessing game with the rag doll.", "Играта на думи с парцалената кукла.") +
        "</p>\n<ul class=\"links\">\n";
    // The link text holds Bulgarian and so goes through both(); the tags around it are plain
    // ASCII, which is the same in UTF-8 and Windows-1251 and needs no conversion.
    out += "<li><a href=\"/app/login.php\">" +
           both("Sign in or create an account", "Вход или нов профил") + "</a></li>\n";
    out += "<li><a href=\"/app/stats.php\">" + both("Online top list", "Онлайн класация") +
           "</a></li>\n";
    out += "<li><a href=\"/book.php\">" + both("Feedback", "Отзиви") + "</a></li>\n";
    out += "<li><a href=\"/designer.php\">" + both("The designer", "Дизайнерът") + "</a></li>\n";
    out += "</ul>\n";
    return out + foot();
}

// Two forms post to the same address, and the hidden action field, signin or register, tells them
// apart. name refills both forms after a refused try and is escaped by field(). message is
// inserted as it is, so the caller has to hand over finished markup in Windows-1251.
std::string loginPage(std::string_view message, std::string_view name, std::string_view csrf) {
    std::string out = head("ZUNT - sign in", "login");
    out += "<h1>" + both("Sign in", "Вход") + "</h1>\n";
    // Without a message the box is left out, since an empty paragraph would still show its border.
    if (!message.empty()) {
        out += "<p class=\"msg\" role=\"alert\">" + std::string(message) + "</p>\n";
    }
    out += "<div class=\"forms\">\n";
    // accept-charset has the browser send the name as Windows-1251 bytes, the encoding in which
    // names are kept and checked.
    out += "<form method=\"post\" action=\"/app/login.php\" accept-charset=\"windows-1251\">\n";
    out += "<h2>" + both("I have an account", "Имам профил") + "</h2>\n";
    out += "<input type=\"hidden\" name=\"action\" value=\"signin\">\n" + csrfField(csrf);
    // Only this field has autofocus, since a page can have one focused input. The limit of 18
    // appears again in the register form and in the hint below it; change them together.
    out += field("signin-name", "Name", "Име", "text", "name", name,
                 "maxlength=\"18\" autocomplete=\"username\" autofocus");
    out += field("signin-password", "Password", "Парола", "password", "password", {},
                 "autocomplete=\"current-password\"");
    out += "<button type=\"submit\">" + both("Sign in", "Влез") + "</button>\n</form>\n";
    out += "<form method=\"post\" action=\"/app/login.php\" accept-charset=\"windows-1251\">\n";
    out += "<h2>" + both("Create an account", "Нов профил") + "</h2>\n";
    out += "<input type=\"hidden\" name=\"action\" value=\"register\">\n" + csrfField(csrf);
    out += field("register-name", "Name", "Име", "text", "name", name,
                 "maxlength=\"18\" autocomplete=\"username\"");
    // new-password tells password managers to offer a fresh password here, where the sign-in form
    // asks for the current one. minlength is checked by the browser before it sends the form.
    out += field("register-password", "Password", "Парола", "password", "password", {},
                 "minlength=\"6\" autocomplete=\"new-password\"");
    // Sent under its own name, password2, so that the two entries arrive as separate values and
    // can be compared.
    out += field("register-password2", "Password again", "Паролата отново", "password", "password2",
                 {}, "minlength=\"6\" autocomplete=\"new-password\"");
    out += "<p class=\"hint\">" +
           both("Up to 18 letters, digits, blanks, - _ .", "До 18 букви, цифри, интервали, - _ .") +
           "</p>\n";
    out += "<button type=\"submit\">" + both("Create", "Създай") + "</button>\n</form>\n";
    out += "</div>\n";
    out += "<p class=\"skip\"><a href=\"/app/offline.php\">" +
           both("Play without an account", "Играй без профил") + "</a></p>\n";
    return out + foot();
}

// name is expected as Windows-1251 bytes and is therefore escaped but not converted.
std::string userPage(std::string_view name, std::string_view csrf) {
    std::string out = head("ZUNT - your account", "user");
    // kWelcomePrefix leaves a span and a paragraph open, which are closed here. head() has written
    // exactly eight lines, so this one is the ninth; nothing with a line break may be put between
    // the two.
    out += std::string(kWelcomePrefix) + htmlEscape(name) + "!</span></p>\n"; // line 9
    out += "<p class=\"lead\">" +
           both("You are signed in. The game now knows your name.",
                "Влязохте. Играта вече знае името ви.") +
           "</p>\n";
    out += "<p><a href=\"/app/stats.php\">" + both("Online top list", "Онлайн класация") +
           "</a></p>\n";
    // Signing out is a form and not a link, because it changes state and has to carry the csrf
    // field. The class "plain" removes the box that the style sheet draws around other forms.
    out += "<form class=\"plain\" method=\"post\" action=\"/app/logout.php\">\n" + csrfField(csrf) +
           "<button type=\"submit\">" + both("Sign out", "Изход") + "</button>\n</form>\n";
    return out + foot();
}

// Fixed text without user data; the link leads back to the sign-in page.
std::string offlinePage() {
    std::string out = head("ZUNT - without an account", "offline");
    out += "<h1>" + both("Playing without an account", "Игра без профил") + "</h1>\n";
    out += "<p class=\"lead\">" +
           both("You play without an account. You can sign in or create one at any time.",
                "Играете без профил. Можете да влезете или да създадете профил по всяко време.") +
           "</p>\n";
    out += "<p><a href=\"/app/login.php\">" + both("Sign in", "Вход") + "</a></p>\n";
    return out + foot();
}

// Returns a fragment, not a page: one form with the line in both languages and a button in each,
// both of which submit the same fields. The hidden back field set to "stats" tells the logout
// address where the form was shown.
std::string playingAsLine(std::string_view name, std::string_view csrf) {
    // Escaped once and used in both languages. The name is already Windows-1251, so it is joined
    // between the cp1251() calls below and not passed through them, which expect UTF-8.
    const std::string shown = "<b>" + htmlEscape(name) + "</b>";
    return "<form class=\"playing\" method=\"post\" action=\"/app/logout.php\">\n" +
           csrfField(csrf) + "<input type=\"hidden\" name=\"back\" value=\"stats\">\n" +
           cp1251("<span>Playing as ") + shown +
           cp1251(" · <button type=\"submit\">Sign out</button></span>") +
           cp1251(" <span lang=\"bg\">Играете като ") + shown +
           cp1251(" · <button type=\"submit\">Изход</button></span>\n</form>\n");
}

// One layout for two lists; verified picks the title, the heading, the explanation and the link to
// the other list. The scores are shown in the order given, without sorting, so the caller must
// pass them ranked.
std::string statsPage(const std::vector<StoredScore>& scores, bool verified) {
    std::string out = head(verified ? "ZUNT - top list" : "ZUNT - unverified scores", "stats");
    if (verified) {
        out += "<h1>" + both("Top list", "Класация") + "</h1>\n";
    } else {
        out += "<h1>" + both("Unverified scores", "Непотвърдени резултати") + "</h1>\n";
        out += "<p class=\"lead\">" +
               both("Sent without signing in, so anyone may have sent them. They do not enter "
                    "the top list.",
                    "Изпратени без вход, така че може да ги е изпратил всеки. Те не влизат в "
                    "класацията.") +
               "</p>\n";
    }
    // With no scores the page shows a sentence instead of a table with only a heading row.
    if (scores.empty()) {
        out += "<p class=\"lead\">" + both("No scores yet.", "Още няма резултати.") + "</p>\n";
    } else {
        out += "<table>\n<thead><tr><th class=\"num\">#</th><th>" + both("Name", "Име") +
               "</th><th class=\"num\">" + both("Points", "Точки") + "</th><th class=\"num\">" +
               both("Words", "Думи") + "</th><th class=\"date\">" + both("Date", "Дата") +
               "</th></tr></thead>\n<tbody>\n";
        // Room for about 120 bytes a row, so 100 scores reserve 12000 bytes more. It only saves
        // repeated copying; longer rows still fit, since the string grows as needed.
        out.reserve(out.size() + scores.size() * 120);
        int place = 0;
        for (const StoredScore& s : scores) {
            // The place is just the row number, raised before use so that it starts at 1: two
            // equal scores get different places, such as 4 and 5.
            out += "<tr><td class=\"num\">" + std::to_string(++place) +
                   ".</td><td class=\"name\">" + htmlEscape(s.name) + "</td><td class=\"num\">" +
                   std::to_string(s.points) + "</td><td class=\"num\">" + std::to_string(s.words) +
                   "</td><td class=\"date\">" + day(s.receivedAt) + "</td></tr>\n";
        }
        out += "</tbody>\n</table>\n";
    }
    // Each list links to the other, so both can be reached from either page.
    out += verified ? "<p class=\"foot\"><a href=\"/app/unverified.php\">" +
                          both("Unverified scores", "Непотвърдени резултати") + "</a></p>\n"
                    : "<p class=\"foot\"><a href=\"/app/stats.php\">" +
                          both("Top list", "Класация") + "</a></p>\n";
    // Ends the page by hand, without the site links of foot(); the closing tags must match those
    // opened in head().
    return out + "</main>\n</body>\n</html>\n";
}

// name and text refill the form, so that a refused message need not be typed again; both are
// escaped. message, as in loginPage(), is inserted unchanged and must be finished markup in
// Windows-1251. The entries appear in the order given.
std::string bookPage(const std::vector<BookEntry>& entries, std::string_view message,
                     std::string_view name, std::string_view text, std::string_view csrf) {
    std::string out = head("ZUNT - feedback", "book");
    out += "<h1>" + both("Feedback", "Отзиви") + "</h1>\n";
    out += "<p class=\"lead\">" +
           both("Thank you for playing ZUNT! Tell us which words were too easy, which were "
                "too hard, and what you would like to see next.",
                "Благодарим, че играете ZUNT! Кажете ни кои думи бяха твърде лесни, кои "
                "твърде трудни и какво бихте искали да видите.") +
           "</p>\n";
    if (!message.empty()) {
        out += "<p class=\"msg\" role=\"alert\">" + std::string(message) + "</p>\n";
    }
    out += "<form method=\"post\" action=\"/book.php\" accept-charset=\"windows-1251\">\n";
    out += csrfField(csrf);
    out += field("book-name", "Name", "Име", "text", "name", name,
                 "maxlength=\"40\" autocomplete=\"nickname\"");
    // Written out here because field() makes input elements, while a textarea carries its value as
    // content between the tags. That content is escaped too, or a "</textarea>" in the text would
    // end the box early.
    out += "<label for=\"book-text\">" + both("Message", "Съобщение") +
           "</label>\n<textarea id=\"book-text\" name=\"text\" rows=\"4\" maxlength=\"2000\" "
           "required>" +
           htmlEscape(text) + "</textarea>\n";
    out += "<button type=\"submit\">" + both("Send", "Изпрати") + "</button>\n</form>\n";
    if (entries.empty()) {
        out += "<p class=\"empty\">" + both("No messages yet.", "Още няма съобщения.") + "</p>\n";
    } else {
        out += "<ol class=\"entries\">\n";
        for (const BookEntry& e : entries) {
            // The text paragraph is styled pre-wrap, so line breaks typed by the writer show as
            // they are. For the same reason no blank or line break may be added between its tags
            // and the text.
            out += "<li><p class=\"who\"><span class=\"author\">" + htmlEscape(e.name) +
                   "</span> <time>" + day(e.writtenAt) + "</time></p><p class=\"text\">" +
                   htmlEscape(e.text) + "</p></li>\n";
        }
        out += "</ol>\n";
    }
    return out + foot();
}

// Names the waiting time, unlike errorPage(429), whose text is about scores sent too often. It
// builds only the body; the response status is set elsewhere.
std::string throttledPage(long long seconds) {
    std::string out = head("ZUNT - 429", "error");
    out +=
        "<h1>429</h1>\n<p class=\"lead\">" +
        both("Too many tries. Please wait " + std::to_string(seconds) + " s before you try again.",
             "Твърде много опити. Изчакайте " + std::to_string(seconds) +
                 " s, преди да опитате отново.") +
        "</p>\n";
    return out + foot();
}

// A 403 with its own advice, to reload and send again, where errorPage(403) only says that access
// is denied.
std::string formExpiredPage() {
    std::string out = head("ZUNT - 403", "error");
    out += "<h1>403</h1>\n<p class=\"lead\">" +
           both("This form has expired. Please open the page again and send it once more.",
                "Формулярът е изтекъл. Отворете страницата отново и го изпратете пак.") +
           "</p>\n";
    return out + foot();
}

// Fixed text without user data; the ordinary title format of the other pages is not used here.
std::string designerPage() {
    std::string out = head("Vexa! - designer", "designer");
    out += "<h1>Vexa!</h1>\n";
    out += "<p class=\"lead\">" +
           both("Pictures, buttons and the rag doll of ZUNT: ink on parchment.",
                "Картините, бутоните и парцалената кукла на ZUNT: мастило върху пергамент.") +
           "</p>\n";
    out += "<p>" + both("Made with lmn_xq Software.", "Създадено с lmn_xq Software.") + "</p>\n";
    return out + foot();
}

// A short confirmation that ends without foot(), so it has no links to the rest of the site.
std::string receivedPage() {
    std::string out = head("ZUNT - score received", "received");
    out += "<p class=\"lead\">" +
           both("Score received. Thank you!", "Резултатът е получен. Благодарим!") + "</p>\n";
    return out + "</main>\n</body>\n</html>\n";
}

// A status without a case of its own keeps the general sentence but still shows its number: 418
// gives the title "ZUNT - 418" and "Something went wrong." To give a status its own text, set both
// languages, or the halves will not match.
std::string errorPage(int status) {
    // The views point at string literals, which last for the whole run, so reassigning them in the
    // switch is cheap and leaves nothing dangling.
    std::string_view en = "Something went wrong.";
    std::string_view bg = "Нещо се обърка.";
    switch (status) {
    case 400:
        en = "The request is not valid.";
        bg = "Заявката е невалидна.";
        break;
    case 403:
        en = "Access denied.";
        bg = "Достъпът е отказан.";
        break;
    case 404:
        en = "There is no such page.";
        bg = "Няма такава страница.";
        break;
    case 405:
        en = "This method is not allowed here.";
        bg = "Този метод не е разрешен тук.";
        break;
    case 413:
        en = "The request is too large.";
        bg = "Заявката е твърде голяма.";
        break;
    // Worded for uploaded scores. Where the remaining time is known, throttledPage() gives it in
    // seconds.
    case 429:
        en = "Too many scores from this name. Please wait a minute.";
        bg = "Твърде много резултати от това име. Изчакайте минута.";
        break;
    // Both statuses share one text, which asks the reader to try again.
    case 500:
    case 503:
        en = "The site is busy. Please try again in a moment.";
        bg = "Сайтът е зает. Опитайте отново след малко.";
        break;
    default:
        break;
    }
    std::string out = head("ZUNT - " + std::to_string(status), "error");
    out += "<h1>" + std::to_string(status) + "</h1>\n<p class=\"lead\">" + both(en, bg) + "</p>\n";
    return out + foot();
}

// The one style sheet for all pages, which head() links as /site.css. Its selectors use the body
// and element classes written by the functions above, so renaming a class there means renaming it
// here. The text is plain ASCII and needs no cp1251().
std::string styleSheet() {
    // The raw string ends at the first )css" and must not contain that sequence. The negative
    // margins of h1 cancel the padding of .sheet, so the heading bar reaches the edges: -14px
    // -18px against 14px 18px, and on the stats page -10px -10px against 10px 10px. Change each
    // pair together. The .bg::before rule draws the slash of both(); the stats page drops it and
    // puts the Bulgarian on its own line, except in h1, where the slash is set again.
    return R"css(html { background: #F6D497; }
body {
  margin: 0; color: #4A2A12;
  font: 15px/1.45 "Old Standard TT", "PT Serif", "DejaVu Serif", serif;
  background: radial-gradient(ellipse at center, #F6D497 55%, #E3B877 100%) fixed;
  min-height: 100vh;
}
.sheet { max-width: 640px; margin: 0 auto; padding: 14px 18px 18px; box-sizing: border-box; }
h1, h2 { font-family: "Vollkorn", "PT Serif", serif; font-weight: 800; margin: 0 0 10px; }
h1 {
  font-size: 24px; margin: -14px -18px 14px; padding: 8px 18px; color: #F6D497;
  background: linear-gradient(#B98A4E, #A67A40); border-bottom: 2px solid #6B4420;
}
h2 { font-size: 17px; }
a { color: #4A2A12; }
a:hover, a:focus { color: #8E1B14; }
.bg { color: #6B4420; font-style: italic; }
.bg::before { content: "/ "; font-style: normal; }
.lead { font-size: 16px; }
.hello {
  font: 800 22px/1.3 "Vollkorn", "PT Serif", serif; margin: -14px -18px 14px; padding: 8px 18px;
  color: #F6D497; background: linear-gradient(#B98A4E, #A67A40); border-bottom: 2px solid #6B4420;
}
.hello span { color: #FFF1D0; }
.links { padding-left: 20px; }
.links li { margin: 4px 0; }
.forms { display: flex; flex-wrap: wrap; gap: 14px; }
form {
  flex: 1 1 240px; padding: 12px; border: 1px solid #6B4420; border-radius: 4px;
  background: rgba(227, 184, 119, 0.45);
}
form.plain { padding: 0; border: 0; background: none; }
label { display: block; margin: 6px 0 2px; font-size: 14px; }
input {
  width: 100%; box-sizing: border-box; padding: 5px 6px; font: inherit; color: #4A2A12;
  background: #FBE7BF; border: 1px solid #6B4420; border-radius: 3px;
}
input:focus { outline: 2px solid #8E1B14; outline-offset: 0; }
button {
  margin-top: 10px; padding: 5px 14px; font: 700 15px "Vollkorn", serif; color: #4A2A12;
  background: #E3B877; border: 1px solid #6B4420; border-radius: 3px; cursor: pointer;
}
button:hover, button:focus { color: #8E1B14; background: #EFC98A; }
button:active { background: #D2A464; color: #2B1608; }
.msg {
  padding: 6px 10px; border: 1px solid #8E1B14; border-radius: 3px; color: #8E1B14;
  background: rgba(246, 212, 151, 0.8);
}
.hint { font-size: 13px; margin: 6px 0 0; }
.foot { margin-top: 18px; padding-top: 6px; border-top: 1px solid #D2A464; font-size: 13px; }
table { width: 100%; border-collapse: collapse; font-size: 14px; }
th { text-align: left; border-bottom: 2px solid #6B4420; padding: 3px 4px; }
td { padding: 2px 4px; border-bottom: 1px solid #D2A464; }
tbody tr:nth-child(odd) { background: rgba(227, 184, 119, 0.35); }
.num { text-align: right; white-space: nowrap; }
td.name { word-break: break-all; }
textarea {
  width: 100%; box-sizing: border-box; padding: 5px 6px; font: inherit; color: #4A2A12;
  background: #FBE7BF; border: 1px solid #6B4420; border-radius: 3px; resize: vertical;
}
textarea:focus { outline: 2px solid #8E1B14; outline-offset: 0; }
.entries { list-style: none; padding: 0; margin: 14px 0 0; }
.entries li { padding: 6px 0; border-bottom: 1px solid #D2A464; }
.entries .who { margin: 0; font-size: 13px; color: #6B4420; }
.entries .author { font-weight: 700; color: #4A2A12; word-break: break-all; }
.entries .text { margin: 2px 0 0; white-space: pre-wrap; overflow-wrap: anywhere; }
td.date, th.date { white-space: nowrap; font-size: 12px; }
.skip { margin: 14px 0 0; text-align: center; }
.skip a {
  display: inline-block; padding: 5px 16px; font: 700 15px "Vollkorn", serif; text-decoration: none;
  background: #E3B877; border: 1px solid #6B4420; border-radius: 3px;
}
.skip a:hover, .skip a:focus { color: #8E1B14; background: #EFC98A; }
form.playing {
  display: flex; flex-wrap: wrap; justify-content: flex-end; column-gap: 14px;
  margin: -10px -10px 0; padding: 3px 10px; font-size: 12px; border: 0; border-radius: 0;
  background: #E3B877; border-bottom: 1px solid #D2A464;
}
form.playing b { overflow-wrap: anywhere; }
form.playing button {
  margin: 0; padding: 0; font: inherit; color: #4A2A12; text-decoration: underline;
  background: none; border: 0; border-radius: 0;
}
form.playing button:hover, form.playing button:focus { color: #8E1B14; background: none; }
body.stats form.playing + h1 { margin-top: 0; }
body.stats table { font-size: 13px; table-layout: fixed; }
body.stats th.num { width: 3.2em; }
body.stats th:first-child { width: 2.4em; }
body.stats th.date { width: 5.8em; }
body.stats td { padding: 1px 3px; }
body.stats th { padding: 2px 3px; vertical-align: bottom; }
body.stats .sheet { padding: 10px 10px 12px; }
body.stats h1 { margin: -10px -10px 10px; padding: 6px 10px; font-size: 20px; }
body.stats .bg { display: block; font-size: 12px; }
body.stats .bg::before { content: none; }
body.stats h1 .bg { display: inline; font-size: 16px; color: #F6D497; }
body.stats h1 .bg::before { content: "/ "; }
)css";
}

} // namespace zunt::site

// Our XPath against libxml2's (xmlXPathEval) on XML files Debian installs:
// the XKB rules (xkb-data) and the iso-codes tables. Both trees are built
// from the same file; libxml2's loses its comments and document type (which
// our tree does not show as nodes) and its blank text (which our parser
// drops), and then the two trees are the same. Each expression must give the
// same type, and the same count and string-values, boolean, number or
// string.
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>
#include <sys/stat.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "xml/tree_node.h"
#include "xml/xml_parser.h"
#include "xpath/xpath_expression.h"

namespace {

// The cases read these files where the distribution's packages put them. A machine without one of
// them skips that file's cases in SameResultAsLibxml2 instead of failing them. The path text is
// also the key under which XPathOracleTest::load keeps the parsed pair.
const char* const kXkb = "/usr/share/X11/xkb/rules/base.xml";
const char* const kXkbExtras = "/usr/share/X11/xkb/rules/base.extras.xml";
const char* const kCountries = "/usr/share/xml/iso-codes/iso_3166-1.xml";
const char* const kCurrencies = "/usr/share/xml/iso-codes/iso_4217.xml";
const char* const kLanguages = "/usr/share/xml/iso-codes/iso_639-3.xml";
const char* const kScripts = "/usr/share/xml/iso-codes/iso_15924.xml";

// One expression to run on one file. Both members point at string literals or at the path
// constants, so a Case can be copied freely and owns nothing.
struct Case {
    // An absolute path. Cases that name the same path share one pair of parsed trees.
    const char* file;
    // XPath source handed unchanged to both engines. A relative path in it starts at the document
    // element, so "modelList/model[1]/configItem/name" works on base.xml without naming
    // xkbConfigRegistry.
    const char* expression;
};

// GoogleTest finds this overload through the namespace of Case, so it has to stay in the same
// namespace as the type. With it a listed or failing parameter shows its expression; without it
// GoogleTest would print the raw bytes of the two pointers.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.expression;
}

// No expected result is written here: libxml2 supplies it at run time, so a package update that
// changes the data needs no edit. Even "count(//model) = 190" only asks that both engines give the
// same boolean. Near twins are deliberate: "//variant[1]" takes the first variant of each parent,
// "(//variant)[1]" the first of the whole file. GoogleTest names each test by its index in this
// array, so an entry put in the middle renames those after it.
const Case kCases[] = {
    // Child and descendant paths, absolute and relative.
    {kXkb, "/xkbConfigRegistry/modelList/model"},
    {kXkb, "/xkbConfigRegistry"},
    {kXkb, "/"},
    {kXkb, "/*"},
    {kXkb, "modelList/model[1]/configItem/name"},
    {kXkb, "count(//model)"},
    {kXkb, "//layout/configItem/name"},
    {kXkb, "//configItem[name='us']/description"},
    {kXkb, "//layout[configItem/name='de']/variantList/variant/configItem/name"},
    {kXkb, "//layout[configItem/name='de']//variant/configItem/description"},
    {kXkb, "/xkbConfigRegistry/*/*[1]/configItem/name"},
    {kXkb, "//*[name]/name"},
    {kXkb, "count(//configItem/*)"},
    {kXkb, "count(/descendant::*)"},
    {kXkb, "count(//modelList/descendant::*)"},
    {kXkb, "count(//modelList/descendant-or-self::*)"},
    {kXkb, "count(//modelList/descendant::node())"},
    {kXkb, "count(//modelList//text())"},
    {kXkb, "count(//node())"},
    {kXkb, "count(//text())"},
    {kXkb, "//model[2]/self::model/configItem/vendor"},
    {kXkb, "//model/self::layout"},
    {kXkb, "//model[2]/configItem/self::node()/name"},
    {kXkb, "//layoutList/layout[4]//text()"},
    {kXkb, "//layout[4]/descendant-or-self::text()"},
    {kXkb, "//name/text()[1]"},
    {kXkb, "(//name/text())[17]"},
    {kXkb, "//layout[last()]/configItem/name/text()"},
    {kXkb, "//variantList/*/configItem/name[. = 'nodeadkeys']"},
    {kXkb, "//hwList/*"},
    {kXkb, ".//countryList[1]/*"},
    // Positions.
    {kXkb, "//variant[1]/configItem/name"},
    {kXkb, "(//variant)[1]/configItem/name"},
    {kXkb, "(//variant)[last()]/configItem/name"},
    {kXkb, "//variantList/variant[last()]/configItem/name"},
    {kXkb, "//variant[position() = 2]/configItem/name"},
    {kXkb, "//variant[position() < 3]/configItem/name"},
    {kXkb, "//variant[position() > last() - 2]/configItem/name"},
    {kXkb, "//variant[position() mod 2 = 0][1]/configItem/name"},
    {kXkb, "//layout[3][configItem]/configItem/name"},
    {kXkb, "//layout[configItem][3]/configItem/name"},
    {kXkb, "//layout[variantList][5]/configItem/name"},
    {kXkb, "//layout[variantList/variant[3]][2]/configItem/name"},
    {kXkb, "//layout[.//iso639Id = 'fra'][last()]/configItem/name"},
    {kXkb, "//layout[2.5]"},
    {kXkb, "//layout[0]"},
    {kXkb, "//layout[-1]"},
    {kXkb, "//layout[99999999999]"},
    {kXkb, "//layout[1 div 0]"},
    {kXkb, "//layout[position() = 1 div 0]"},
    {kXkb, "//layout[number('x')]"},
    {kXkb, "(//layout | //model)[200]/configItem/name"},
    {kXkb, "//model[last()]/preceding-sibling::model[2]/configItem/name"},
    {kXkb, "//model[count(preceding-sibling::model) = 7]/configItem/name"},
    {kXkb, "//layout[1]/configItem/*[2]"},
    {kXkb, "//layout[1]/configItem/*[last()]"},
    {kXkb, "//layout[position() = last()]/configItem/name"},
    {kXkb, "//variant[last()][1]/configItem/name"},
    {kXkb, "(//layout/configItem/name)[position() >= 95]"},
    {kXkb, "count(//*[1])"},
    {kXkb, "//*[last()][name() = 'iso639Id']"},
    {kXkb, "count(//node()[1])"},
    {kXkb, "count(//text()[position() = 1])"},
    {kXkb, "//variantList//variant[2]/configItem/name"},
    {kXkb, "//*[position() = 2]/@*"},
    {kXkb, "//modelList//*[3]"},
    // Upward and sideways axes.
    {kXkb, "//iso639Id/ancestor::layout/configItem/name"},
    {kXkb, "//iso639Id[.='fra']/ancestor::*"},
    {kXkb, "//iso639Id[.='fra']/ancestor-or-self::*"},
    {kXkb, "//iso639Id[.='fra']/ancestor::*[1]"},
    {kXkb, "//iso639Id[.='fra']/ancestor::*[last()]"},
    {kXkb, "//iso639Id[.='fra']/ancestor-or-self::node()[2]"},
    {kXkb, "//iso639Id[.='fra']/.."},
    {kXkb, "//iso639Id[.='fra']/../../.."},
    {kXkb, "//iso639Id[.='fra']/parent::languageList/parent::configItem/name"},
    {kXkb, "//iso639Id[.='fra']/parent::layout"},
    {kXkb, "count(//name/..)"},
    {kXkb, "count(//text()/..)"},
    {kXkb, "count(//name/ancestor::*)"},
    {kXkb, "/.."},
    {kXkb, "/ancestor::node()"},
    {kXkb, "/xkbConfigRegistry/parent::node()"},
    {kXkb, "//layout[1]/following-sibling::layout[1]/configItem/name"},
    {kXkb, "//layout[3]/preceding-sibling::layout/configItem/name"},
    {kXkb, "//layout[3]/preceding-sibling::layout[1]/configItem/name"},
    {kXkb, "//layout[3]/preceding-sibling::*[2]/configItem/name"},
    {kXkb, "//layout[98]/following-sibling::*"},
    {kXkb, "//layout[98]/following-sibling::*[last()]/configItem/name"},
    {kXkb, "count(//layout/following-sibling::layout)"},
    {kXkb, "count(//variant/preceding-sibling::*)"},
    {kXkb, "//name/following-sibling::*[1]"},
    {kXkb, "//modelList/preceding-sibling::*"},
    {kXkb, "count(//layout[5]/following::*)"},
    {kXkb, "count(//layout[5]/preceding::*)"},
    {kXkb, "//layout[5]/preceding::name[1]"},
    {kXkb, "//layout[5]/following::name[1]"},
    {kXkb, "//layout[5]/preceding::name[last()]"},
    {kXkb, "//layout[5]/following::name[last()]"},
    {kXkb, "//model[3]/configItem/name/following::text()[1]"},
    {kXkb, "//model[3]/configItem/name/preceding::text()[1]"},
    {kXkb, "//model[3]/configItem/name/text()/following::*[1]"},
    {kXkb, "//model[3]/configItem/name/text()/preceding::*[1]"},
    {kXkb, "count(//iso639Id[.='fra']/preceding::iso639Id)"},
    {kXkb, "count(//iso639Id[.='fra']/following::iso639Id)"},
    {kXkb, "count(//group[3]/preceding::node())"},
    {kXkb, "count(//group[3]/following::node())"},
    {kXkb, "//option[last()]/following::*"},
    {kXkb, "//model[1]/preceding::*"},
    {kXkb, "(//iso3166Id)[10]/ancestor::layout/preceding-sibling::layout[1]/configItem/name"},
    // Attributes.
    {kXkb, "count(//@*)"},
    {kXkb, "//@allowMultipleSelection"},
    {kXkb, "//group[@allowMultipleSelection='true']/configItem/name"},
    {kXkb, "//group[@allowMultipleSelection!='true']/configItem/name"},
    {kXkb, "//group/@*"},
    {kXkb, "count(//group/attribute::*)"},
    {kXkb, "//@version"},
    {kXkb, "/*/@version"},
    {kXkb, "//@version/.."},
    {kXkb, "//@version/parent::*/modelList/model[1]/configItem/name"},
    {kXkb, "//group[1]/@allowMultipleSelection/ancestor::*"},
    {kXkb, "//group[2]/@*/following-sibling::*"},
    {kXkb, "//group[2]/@*/self::node()"},
    {kXkb, "//@*[. = 'true'][1]/../configItem/name"},
    {kXkb, "count(//*[@*])"},
    {kXkb, "count(//*[not(@*)])"},
    {kXkb, "//configItem[@*]/name"},
    {kXkb, "//@*/text()"},
    {kXkb, "//@*/descendant::node()"},
    // Name tests and node-type tests.
    {kXkb, "//*[local-name() = 'hwList']"},
    {kXkb, "//*[name() = 'vendor'][1]"},
    {kXkb, "name(/*)"},
    {kXkb, "local-name(/*)"},
    {kXkb, "namespace-uri(/*)"},
    {kXkb, "name(//@*[1])"},
    {kXkb, "local-name(//group/@*)"},
    {kXkb, "name(//nosuch)"},
    {kXkb, "name(/)"},
    {kXkb, "name(//name/text())"},
    {kXkb, "count(//comment())"},
    {kXkb, "count(//processing-instruction())"},
    {kXkb, "count(//processing-instruction('xml'))"},
    {kXkb, "//vendor[text() = 'Dell']/../name"},
    // Functions on strings.
    {kXkb, "string(//model[1]/configItem/name)"},
    {kXkb, "string(//layout[1])"},
    {kXkb, "string(//nosuch)"},
    {kXkb, "string(//model[1]/configItem)"},
    {kXkb, "string()"},
    {kXkb, "concat(//model[1]//name, '-', //model[2]//name)"},
    {kXkb, "concat('a', 1, true(), 0.5)"},
    {kXkb, "starts-with(//model[1]//name, 'pc')"},
    {kXkb, "//model[starts-with(configItem/name, 'dell')]/configItem/description"},
    {kXkb, "contains(//layout[1]//description, 'English')"},
    {kXkb, "//layout[contains(configItem/description, 'Russian')]/configItem/name"},
    {kXkb, "//description[contains(., '<')]"},
    {kXkb, "substring-before(//model[5]//description, ' ')"},
    {kXkb, "substring-after(//model[5]//description, ' ')"},
    {kXkb, "substring-before(//model[5]//description, 'zzz')"},
    {kXkb, "substring-after('abc', '')"},
    {kXkb, "substring(//model[1]//description, 3)"},
    {kXkb, "substring(//model[1]//description, 2, 4)"},
    {kXkb, "substring('12345', 1.5, 2.6)"},
    {kXkb, "substring('12345', 0, 3)"},
    {kXkb, "substring('12345', 0 div 0, 3)"},
    {kXkb, "substring('12345', 1, 0 div 0)"},
    {kXkb, "substring('12345', -42, 1 div 0)"},
    {kXkb, "substring('12345', -1 div 0, 1 div 0)"},
    {kXkb, "string-length(//model[1]//description)"},
    {kXkb, "string-length('')"},
    {kXkb, "//layout[string-length(configItem/name) = 2][10]/configItem/name"},
    {kXkb, "normalize-space('  a   b  ')"},
    {kXkb, "normalize-space(//model[1]//description)"},
    {kXkb, "normalize-space('')"},
    {kXkb, "translate('bar','abc','ABC')"},
    {kXkb, "translate('--aaa--','abc-','ABC')"},
    {kXkb, "translate(//layout[1]//name, 'su', 'SU')"},
    // Boolean and number functions.
    {kXkb, "boolean(//model)"},
    {kXkb, "boolean(//nosuch)"},
    {kXkb, "boolean('')"},
    {kXkb, "boolean(0 div 0)"},
    {kXkb, "boolean(-0)"},
    {kXkb, "not(//nosuch)"},
    {kXkb, "true()"},
    {kXkb, "false()"},
    {kXkb, "lang('en')"},
    {kXkb, "number('12')"},
    {kXkb, "number(' -3.5 ')"},
    {kXkb, "number('+1')"},
    {kXkb, "number('.5')"},
    {kXkb, "number('5.')"},
    {kXkb, "number(true())"},
    {kXkb, "number(//model[1]//name)"},
    {kXkb, "number(//@version)"},
    {kXkb, "sum(//nosuch)"},
    {kXkb, "sum(//@version)"},
    {kXkb, "floor(-1.5)"},
    {kXkb, "ceiling(-1.5)"},
    {kXkb, "round(2.5)"},
    {kXkb, "round(-2.5)"},
    {kXkb, "round(-0.4)"},
    {kXkb, "round(0 div 0)"},
    {kXkb, "floor(1 div 0)"},
    {kXkb, "count(id('us'))"},
    {kXkb, "count(//model) + count(//layout)"},
    // Operators.
    {kXkb, "1 + 2 * 3"},
    {kXkb, "(1 + 2) * 3"},
    {kXkb, "7 mod 3"},
    {kXkb, "-7 mod 3"},
    {kXkb, "7 mod -3"},
    {kXkb, "5.5 mod 2"},
    {kXkb, "7 div 2"},
    {kXkb, "1 div 0"},
    {kXkb, "-1 div 0"},
    {kXkb, "0 div 0"},
    {kXkb, "- - 3"},
    {kXkb, "-(2 - 5)"},
    {kXkb, "10 - 2 - 3"},
    {kXkb, "2 * 3 div 4 mod 5"},
    {kXkb, "count(//model) > count(//layout)"},
    {kXkb, "count(//model) = 190"},
    {kXkb, "count(//model) != 190"},
    {kXkb, "2 <= 2"},
    {kXkb, "2 >= 3"},
    {kXkb, "'a' = 'a'"},
    {kXkb, "'a' != 'b'"},
    {kXkb, "'1' = 1"},
    {kXkb, "'abc' < 'abd'"},
    {kXkb, "true() = 'false'"},
    {kXkb, "false() = 0"},
    {kXkb, "1 < 2 < 3"},
    {kXkb, "3 > 2 > 1"},
    {kXkb, "1 = 1 = 1"},
    {kXkb, "//model/configItem/name = 'pc105'"},
    {kXkb, "//model/configItem/name != 'pc105'"},
    {kXkb, "//model/configItem/name = //layout/configItem/name"},
    {kXkb, "//model/configItem/name != //model/configItem/name"},
    {kXkb, "//nosuch = //nosuch"},
    {kXkb, "//nosuch != 'x'"},
    {kXkb, "//group/@allowMultipleSelection = true()"},
    {kXkb, "//nosuch = false()"},
    {kXkb, "'x' = //nosuch"},
    {kXkb, "//layout[1]//name < 'a'"},
    {kXkb, "count(//layout) < //model[1]"},
    {kXkb, "//@version > 1"},
    {kXkb, "1 < //@version"},
    {kXkb, "//@version <= //@version"},
    {kXkb, "//@version < //@version"},
    {kXkb, "count(//model) > 1 and count(//layout) > 1"},
    {kXkb, "false() or //model"},
    {kXkb, "//nosuch or 0"},
    {kXkb, "1 and 0 or 1"},
    {kXkb, "//model[1] | //layout[1]"},
    {kXkb, "count(//name | //description)"},
    {kXkb, "(//layout[2] | //layout[1])[1]/configItem/name"},
    {kXkb, "//layout[1]/configItem/name | //layout[1]/configItem/description | //layout[1]"},
    {kXkb, "//layout[1] | //layout[1]/@* | //layout[1]//text()"},
    {kXkb, "count(//model | //model)"},
    {kXkb, "(//layout | //model)[last()]/configItem/name"},
    // The extras file.
    {kXkbExtras, "count(//layout)"},
    {kXkbExtras, "//layout[configItem/languageList/iso639Id = 'eng']/configItem/name"},
    {kXkbExtras, "//variant[configItem/name = 'intl']/ancestor::layout/configItem/name"},
    {kXkbExtras, "count(//*[count(*) > 3])"},
    // Countries: attribute-only entries.
    {kCountries, "count(//iso_3166_entry)"},
    {kCountries, "//iso_3166_entry[@alpha_2_code='DE']/@name"},
    {kCountries, "//iso_3166_entry[@numeric_code < 10]/@alpha_2_code"},
    {kCountries, "sum(//iso_3166_entry/@numeric_code)"},
    {kCountries, "//iso_3166_entry[starts-with(@name,'United')]/@alpha_3_code"},
    {kCountries, "//iso_3166_entry[contains(@official_name,'Republic')][last()]/@name"},
    {kCountries, "count(//iso_3166_entry[@common_name])"},
    {kCountries, "count(//iso_3166_entry[not(@official_name)])"},
    {kCountries, "//iso_3166_entry[string-length(@name) > 30]/@name"},
    {kCountries, "//@alpha_2_code[. = 'FR']/../@name"},
    {kCountries, "//iso_3166_entry[@alpha_2_code='FR']/following-sibling::iso_3166_entry[1]/@name"},
    {kCountries, "//iso_3166_entry[@alpha_2_code='FR']/preceding-sibling::*[1]/@name"},
    {kCountries, "//iso_3166_entry[position() = last() - 1]/@name"},
    {kCountries, "//iso_3166_entry[@alpha_2_code='FR']/@*"},
    {kCountries, "name(//iso_3166_entry[1]/@*[2])"},
    {kCountries, "count(//iso_3166_entry/@*)"},
    {kCountries, "//@*[name()='numeric_code'][. = '250']/../@name"},
    {kCountries, "//iso_3166_entry[@alpha_2_code='FR']/attribute::*[last()]"},
    {kCountries,
     "translate(//iso_3166_entry[1]/"
     "@name,'abcdefghijklmnopqrstuvwxyz','ABCDEFGHIJKLMNOPQRSTUVWXYZ')"},
    {kCountries, "//iso_3166_entry[@numeric_code = 276]/@name"},
    {kCountries, "floor(sum(//iso_3166_entry/@numeric_code) div count(//iso_3166_entry))"},
    {kCountries, "round(sum(//iso_3166_entry/@numeric_code) div count(//iso_3166_entry))"},
    {kCountries, "//iso_3166_entry[@numeric_code > 890]/@alpha_2_code"},
    {kCountries, "//iso_3166_entry[@numeric_code >= 894 or @alpha_2_code = 'AD']/@name"},
    {kCountries, "//iso_3166_entry[@numeric_code mod 100 = 0]/@name"},
    {kCountries,
     "//iso_3166_entry[@alpha_2_code = //iso_3166_entry[@alpha_3_code='NLD']/@alpha_2_code]/@name"},
    {kCountries, "//iso_3166_entry[@alpha_2_code='FR']/preceding::*[1]/@*[1]"},
    {kCountries, "//iso_3166_entry[@alpha_2_code='FR']/following::*[3]/@name"},
    {kCountries, "count(//iso_3166_entry[@alpha_2_code='FR']/preceding::*)"},
    {kCountries, "count(//iso_3166_entry[@alpha_2_code='FR']/following::*)"},
    {kCountries, "count(//iso_3166_entry[@alpha_2_code='FR']/@name/ancestor::node())"},
    {kCountries, "//iso_3166_entry[@alpha_2_code='FR']/@name/preceding::*[1]/@name"},
    {kCountries, "//iso_3166_entry[@alpha_2_code='ZW']/@*/following::*"},
    {kCountries, "//iso_3166_entry[substring(@name, 1, 1) = 'Z']/@name"},
    {kCountries,
     "//iso_3166_entry[substring-after(@official_name, 'Republic of ') = @name][5]/@alpha_3_code"},
    {kCountries, "//iso_3166_entry[normalize-space(@name) != @name]/@name"},
    {kCountries, "string(//iso_3166_entry[last()]/@*[last()])"},
    {kCountries, "//iso_3166_entry[@numeric_code = '004']/@name"},
    {kCountries, "//iso_3166_entry[number(@numeric_code) = 4]/@name"},
    {kCountries, "//iso_3166_entry/@numeric_code[. < 20]"},
    {kCountries, "//@*[starts-with(name(), 'alpha')][. = 'IT']"},
    {kCountries, "count(//@*[contains(name(), '_code')])"},
    {kCountries, "//iso_3166_entry[@alpha_2_code='GB']/@*[position() > 1 and position() < last()]"},
    {kCountries, "boolean(//iso_3166_entry[@alpha_2_code='XX'])"},
    {kCountries, "//iso_3166_entry[last()]/preceding-sibling::*[last()]/@name"},
    // Currencies, scripts, languages.
    {kCurrencies, "count(//iso_4217_entry)"},
    {kCurrencies, "//iso_4217_entry[@letter_code='EUR']/@currency_name"},
    {kCurrencies, "//iso_4217_entry[not(@numeric_code)]/@letter_code"},
    {kCurrencies, "//iso_4217_entry[@numeric_code = 978]/@*"},
    {kCurrencies, "count(//iso_4217_entry[@numeric_code > 900])"},
    {kCurrencies, "sum(//iso_4217_entry[@numeric_code < 100]/@numeric_code)"},
    {kCurrencies, "//iso_4217_entry[contains(@currency_name, 'Dollar')][3]/@letter_code"},
    {kCurrencies, "(//iso_4217_entry/@letter_code)[100]"},
    {kScripts, "count(//iso_15924_entry)"},
    {kScripts, "//iso_15924_entry[@alpha_4_code='Latn']/@name"},
    {kScripts, "//iso_15924_entry[@numeric_code = 500]/@alpha_4_code"},
    {kScripts, "//iso_15924_entry[@numeric_code mod 100 = 0]/@name"},
    {kScripts, "//iso_15924_entry[@numeric_code >= 990 and @numeric_code < 1000]/@name"},
    {kLanguages, "count(//iso_639_3_entry)"},
    {kLanguages, "count(//iso_639_3_entry[@scope='I'])"},
    {kLanguages, "count(//iso_639_3_entry[@type='E' and @status='Active'])"},
    {kLanguages, "//iso_639_3_entry[@id='deu']/@name"},
    {kLanguages, "//iso_639_3_entry[@part1_code='fr']/@*"},
    {kLanguages, "count(//iso_639_3_entry[@part1_code])"},
    {kLanguages, "(//iso_639_3_entry[@scope='M'])[last()]/@reference_name"},
    {kLanguages, "//iso_639_3_entry[@id='zul']/preceding-sibling::*[3]/@name"},
    {kLanguages, "count(//iso_639_3_entry[starts-with(@name, 'A')])"},
    {kLanguages, "//iso_639_3_entry[@inverted_name][7]/@inverted_name"},
    {kLanguages, "//iso_639_3_entry[position() mod 1000 = 0]/@id"},
};

// Strips what our tree does not hold as nodes: comments, processing
// instructions and the document type.
void stripToOurModel(xmlDocPtr doc) {
    // The walk keeps its own stack instead of recursing, so nesting depth costs heap and not call
    // stack. The cast of the document works because libxml2 gives xmlDoc and xmlNode the same
    // leading fields, among them type and children, and the loop reads no others from it.
    std::vector<xmlNodePtr> drop, todo{reinterpret_cast<xmlNodePtr>(doc)};
    while (!todo.empty()) {
        xmlNodePtr n = todo.back();
        todo.pop_back();
        // Nodes to remove are only noted during this walk. Unlinking one here would clear its next
        // pointer, and the loop would end before it saw the siblings that follow.
        for (xmlNodePtr c = n->children; c; c = c->next) {
            if (c->type == XML_COMMENT_NODE || c->type == XML_PI_NODE || c->type == XML_DTD_NODE)
                drop.push_back(c);
            else if (c->type == XML_ELEMENT_NODE)
                todo.push_back(c);
        }
    }
    // By now the walk is over and nobody holds a position in the tree, so nodes can be taken out
    // in whatever order they were found.
    for (xmlNodePtr n : drop) {
        // Unlinking has to come first, because the free functions below do not repair the parent's
        // and siblings' pointers to the node.
        xmlUnlinkNode(n);
        // A document type is an xmlDtd, which matches an xmlNode only in its leading fields, so it
        // takes a branch and a free function of its own.
        if (n->type == XML_DTD_NODE) {
            // The document also reaches its internal subset through this field, and xmlFreeDoc
            // frees what it finds there. It must not still point at the DTD when that is released
            // on the next line.
            if (doc->intSubset == reinterpret_cast<xmlDtdPtr>(n)) doc->intSubset = nullptr;
            xmlFreeDtd(reinterpret_cast<xmlDtdPtr>(n));
        } else {
            // Frees the node together with its content. Only comments and processing instructions
            // get here, since the walk collects just those two kinds besides the document type.
            xmlFreeNode(n);
        }
    }
}

// The two trees of one file. The struct has no destructor and a copy would share the pointers;
// TearDownTestSuite is what releases both.
struct Documents {
    // Released with xmlFreeDoc. Stays null when libxml2 could not read or parse the file, which
    // the test reports with an assertion.
    xmlDocPtr theirs = nullptr;
    // Released with delete. A non-null value also tells load that the pair has already been built.
    TreeNode* ours = nullptr;
};

// Runs one test per Case but parses a file only when its first case asks for it, then keeps both
// trees for the rest of the suite. Hundreds of expressions thus share six files' trees, so a test
// must leave the trees as it found them: a change would show up in later cases.
class XPathOracleTest : public ::testing::TestWithParam<Case> {
  protected:
    // The map is a local static, built on first use. Adding an entry to a std::map does not move
    // the others, so a reference returned by load stays valid while further files are loaded.
    static std::map<std::string, Documents>& documents() {
        static std::map<std::string, Documents> docs;
        return docs;
    }
    // GoogleTest calls this once after the last test of the suite, when no result that points into
    // these trees is alive any more.
    static void TearDownTestSuite() {
        for (auto& [path, d] : documents()) {
            if (d.theirs) xmlFreeDoc(d.theirs);
            delete d.ours;
        }
        // Emptying the map matters when the suite runs again in the same process, as with
        // --gtest_repeat: entries left behind would hold freed pointers, and load would take them
        // for loaded trees.
        documents().clear();
    }
    // Gives the pair for a path, parsing it on the first request. A failed parse is not reported
    // here; the caller has to check both pointers.
    static Documents& load(const char* path) {
        // The key is a std::string made from the path, so lookup goes by text and not by pointer.
        // An unknown path gets a new entry with both pointers null.
        Documents& d = documents()[path];
        if (!d.ours) {
            // NOBLANKS drops the whitespace-only text between elements; with it kept, expressions
            // such as "count(//text())" and "count(//node())" would count nodes that our tree
            // lacks. NONET keeps the parser from fetching anything over the network.
            d.theirs = xmlReadFile(path, nullptr, XML_PARSE_NOBLANKS | XML_PARSE_NONET);
            // Stripping happens once, before any expression sees the tree, so every case on this
            // file runs against the same reduced document.
            if (d.theirs) stripToOurModel(d.theirs);
            d.ours = parseFile(path, nullptr, false, nullptr);
        }
        // Returned by reference to the entry in the map, so the trees stay owned there and the
        // test must not free them.
        return d;
    }
};

// The string-value comes from libxml2's own conversion, not from code of ours, which keeps this
// side of the comparison independent. For an element it joins all the text beneath it.
std::string nodeString(xmlNodePtr n) {
    // libxml2 allocates this string for the caller, so it is copied into out and then released
    // with xmlFree.
    xmlChar* s = xmlXPathCastNodeToString(n);
    std::string out(reinterpret_cast<const char*>(s));
    xmlFree(s);
    return out;
}

// A node described the same way on both sides: its kind, name and string-value.
std::string describeTheirs(xmlNodePtr n) {
    // The prefixes "root:", "element ", "attribute " and "text:" must match those in describeOurs
    // character for character, since the test compares the finished strings. An attribute id with
    // the value fra becomes "attribute id:fra".
    switch (n->type) {
        case XML_DOCUMENT_NODE:
            return "root:" + nodeString(n);
        case XML_ELEMENT_NODE:
            return "element " + std::string(reinterpret_cast<const char*>(n->name)) + ":" +
                   nodeString(n);
        case XML_ATTRIBUTE_NODE:
            return "attribute " + std::string(reinterpret_cast<const char*>(n->name)) + ":" +
                   nodeString(n);
        case XML_TEXT_NODE:
        // XPath knows only text nodes, whereas libxml2 gives a CDATA section a type of its own.
        // Both get the same description so that the difference in storage does not count as a
        // difference in result.
        case XML_CDATA_SECTION_NODE:
            return "text:" + nodeString(n);
        default:
            // describeOurs never returns this word, so a node of some other type in libxml2's
            // result makes the comparison fail instead of slipping through.
            return "other";
    }
}

// The counterpart of describeTheirs for our nodes; a change to the format of one needs the same
// change in the other.
std::string describeOurs(const xpath::Node& n) {
    std::string scratch;
    // The value is copied into a string of its own at once, so the returns below do not depend on
    // what happens to scratch.
    std::string value(xpath::stringValue(n, scratch));
    if (n.isRoot()) return "root:" + value;
    if (n.isElement()) return "element " + std::string(xpath::nameOf(n)) + ":" + value;
    if (n.isAttribute()) return "attribute " + std::string(xpath::nameOf(n)) + ":" + value;
    // Whatever is not a root, element or attribute is described as text, without a further check.
    return "text:" + value;
}

// Each case goes through the same steps: skip if the file is absent, fetch the shared trees,
// evaluate with libxml2, compile and evaluate with ours, then compare by libxml2's result type.
// ASSERT is used where the following lines would be meaningless or read invalid memory after a
// failure, EXPECT for the final values.
TEST_P(XPathOracleTest, SameResultAsLibxml2) {
    const Case& c = GetParam();
    struct stat st;
    // Tested before load, so an absent file never gets an entry in the map. GTEST_SKIP returns
    // from the test body at once.
    if (stat(c.file, &st) != 0) GTEST_SKIP() << c.file << " is not installed";
    Documents& d = load(c.file);
    // Both trees are needed from here on: the context is made from the first and our evaluation
    // starts at the second. If either is null the case fails here.
    ASSERT_NE(d.theirs, nullptr);
    ASSERT_NE(d.ours, nullptr);

    // A fresh context for each case, so nothing set while evaluating one expression carries over
    // to the next.
    xmlXPathContextPtr ctx = xmlXPathNewContext(d.theirs);
    // A new context has no current node. It is set to the document element to match evaluate
    // below, which is given d.ours; relative paths and calls such as "string()" or "lang('en')"
    // depend on this starting point.
    ctx->node = xmlDocGetRootElement(d.theirs);
    // Yields null when the expression does not parse or its evaluation fails, so an expression
    // that libxml2 rejects cannot serve as a case.
    xmlXPathObjectPtr theirs = xmlXPathEval(reinterpret_cast<const xmlChar*>(c.expression), ctx);
    ASSERT_NE(theirs, nullptr) << c.expression;
    // The assertions below return from the function when they fail, so the result is released by a
    // guard and not by a call at the end.
    std::unique_ptr<xmlXPathObject, void (*)(xmlXPathObjectPtr)> theirsGuard(theirs,
                                                                             xmlXPathFreeObject);
    // Declared second, so it is destroyed first. That order is fine because a result does not
    // refer to its context: its nodes belong to the document, which outlives the test.
    std::unique_ptr<xmlXPathContext, void (*)(xmlXPathContextPtr)> ctxGuard(ctx,
                                                                            xmlXPathFreeContext);

    xpath::CompileError error;
    auto expr = xpath::Expression::compile(c.expression, error);
    // Failing to compile fails the test and shows the message and position, since libxml2 has
    // already accepted the same text at this point.
    ASSERT_TRUE(expr) << c.expression << ": " << error.message << " at " << error.position;
    xpath::Value ours;
    std::string message;
    // Evaluation can fail even after a successful compile; it then returns false and the reason is
    // taken from message.
    ASSERT_TRUE(expr->evaluate(d.ours, ours, message)) << c.expression << ": " << message;

    // libxml2's type picks the branch, and each branch first asserts that ours is the same.
    // Without that check, a number returned as a string would be judged by a member that was never
    // filled.
    switch (theirs->type) {
        case XPATH_NODESET: {
            ASSERT_EQ(ours.type, xpath::ValueType::NodeSet) << c.expression;
            // libxml2 may represent an empty result by a null node set, for example for "/..", so
            // null counts as zero nodes.
            int count = theirs->nodesetval ? theirs->nodesetval->nodeNr : 0;
            // Has to come before the loop and has to stop the test: with equal sizes, each index
            // below count is valid in both lists.
            ASSERT_EQ(ours.nodes.size(), static_cast<size_t>(count)) << c.expression;
            // Nodes are compared position by position, so the order of the result is tested too.
            // In "//layout[1] | //layout[1]/@* | //layout[1]//text()" the same nodes in another
            // order would fail.
            for (int i = 0; i < count; ++i)
                ASSERT_EQ(describeOurs(ours.nodes[static_cast<size_t>(i)]),
                          describeTheirs(theirs->nodesetval->nodeTab[i]))
                    << c.expression << " node " << i;
            break;
        }
        case XPATH_BOOLEAN:
            ASSERT_EQ(ours.type, xpath::ValueType::Boolean) << c.expression;
            // libxml2 keeps the boolean as an int, so it is turned into a bool before comparing.
            EXPECT_EQ(ours.boolean, theirs->boolval != 0) << c.expression;
            break;
        case XPATH_NUMBER:
            ASSERT_EQ(ours.type, xpath::ValueType::Number) << c.expression;
            // NaN is not equal even to itself, so cases such as "0 div 0" would fail under
            // EXPECT_EQ and are checked with isnan on both sides. Other numbers must be exactly
            // equal, with no tolerance. Infinities compare normally, and 0 equals -0, so
            // "round(-0.4)" passes with either sign.
            if (std::isnan(theirs->floatval))
                EXPECT_TRUE(std::isnan(ours.number)) << c.expression;
            else
                EXPECT_EQ(ours.number, theirs->floatval) << c.expression;
            break;
        case XPATH_STRING:
            ASSERT_EQ(ours.type, xpath::ValueType::String) << c.expression;
            // libxml2's string is UTF-8 in unsigned bytes; the cast changes only the pointer type,
            // and the comparison is by content up to the closing NUL.
            EXPECT_EQ(ours.string, reinterpret_cast<const char*>(theirs->stringval))
                << c.expression;
            break;
        default:
            // Any further type libxml2 can return, such as an undefined result, is a failure;
            // otherwise the test would pass without having compared anything.
            FAIL() << "unexpected libxml2 result type for " << c.expression;
    }
}

// Makes one test from each entry of kCases, named DebianFiles/XPathOracleTest.SameResultAsLibxml2/
// followed by the entry's index from 0. A new expression needs only a new line in the array.
INSTANTIATE_TEST_SUITE_P(DebianFiles, XPathOracleTest, ::testing::ValuesIn(kCases));

}  // namespace

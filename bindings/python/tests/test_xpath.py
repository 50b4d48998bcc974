"""XPath selection: node.select, select_one and eval, and the same members
late-bound through Dispatch (SelectNodes, SelectSingleNode, EvaluateXPath,
the node list's Count, Item, ItemBytes and iteration)."""

import pytest

import orvalex

SHOP = ("<shop><item sku='a1' price='3'>pen</item>"
        "<item sku='b2' price='5'>ink<part>cap</part></item><note/></shop>")


def test_select_gives_nodes_attribute_values_and_texts():
    shop = orvalex.loads(SHOP)
    items = shop.select("//item")
    assert [i.attrs["sku"] for i in items] == ["a1", "b2"]
    assert all(isinstance(i, orvalex.Node) for i in items)
    assert shop.select("//@sku") == ["a1", "b2"]
    assert shop.select("//item/text()") == ["pen", "ink"]
    assert shop.select("//missing") == []
    # The context is the node it is called on.
    second = items[1]
    assert [p.content for p in second.select("part")] == ["cap"]
    assert second.eval("count(preceding-sibling::item)") == 1.0


def test_select_one_and_eval():
    shop = orvalex.loads(SHOP)
    assert shop.select_one("item[@price > 4]").content == "ink"
    assert shop.select_one("item[1]/@sku") == "a1"
    assert shop.select_one("//missing") is None
    assert shop.eval("sum(//@price)") == 8.0
    assert shop.eval("concat(name(), '!')") == "shop!"
    assert shop.eval("boolean(note)") is True
    assert [n.tag for n in shop.eval("//note | //part")] == ["part", "note"]  # document order


def test_malformed_expressions_raise_comerror():
    shop = orvalex.loads(SHOP)
    with pytest.raises(orvalex.ComError) as e:
        shop.select("//item[")
    assert e.value.hresult == 0x80004005
    assert "XPath syntax error" in e.value.description
    with pytest.raises(orvalex.ComError):
        shop.eval("nosuch()")
    with pytest.raises(orvalex.ComError):
        shop.select("count(//item)")  # a number, not nodes
    with pytest.raises(TypeError):
        shop.select(b"//item")


def test_late_bound_members_and_node_list():
    d = orvalex.Dispatch("OrvalexXml.OrvalexXml")
    assert d.LoadXml(SHOP) == 1
    nodes = d.SelectNodes("//item")
    assert nodes.Count == 2
    assert nodes.Item(1).GetAttrValue("sku") == "b2"
    assert nodes.ItemName(0) == "item"
    assert [n.Content for n in nodes] == ["pen", "ink"]
    assert d.selectsinglenode("//@price") == "3"
    assert d.EvaluateXPath("count(//item) * 2") == 4.0
    assert d.EvaluateXPath("//part").Count == 1
    # ItemBytes: the document's own bytes, as Python bytes.
    assert nodes.ItemBytes(0) == b'<item sku="a1" price="3">pen</item>\n'
    assert d.SelectNodes("//@sku").ItemBytes(1) == b'sku="b2"'
    with pytest.raises(orvalex.ComError) as e:
        d.SelectNodes("((")
    assert "XPath syntax error" in e.value.description
